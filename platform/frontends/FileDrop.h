#pragma once
// Files a person drops on the device's window, for whoever wants them (the photo album).
#include <functional>
#include <string>

namespace kt8 {

using FileDropHandler = std::function<void(const std::string& hostPath)>;
// Replaces the handler; an empty one ignores drops.
void setFileDropHandler(FileDropHandler handler);
// Called by the window front end for each dropped file.
void reportFileDrop(const std::string& hostPath);

}  // namespace kt8
