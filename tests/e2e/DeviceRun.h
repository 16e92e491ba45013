#pragma once
// Scripts played on a whole device, as `kt8 run --device D --script FILE` plays them: the device
// process with its home screen and apps, each app in a process of its own, the settings app in
// front at the start.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestDevice.h"

namespace kt8::test {

// Runs kt8 with `args` from `folder`, where screenshots and dumps with relative names go; the
// exit status, and what it printed.
int runKt8From(const std::filesystem::path& folder, const std::vector<std::string>& args, std::string* output);

// Plays `script` on `device` from `folder`.
int runOnDevice(const TestDevice& device, const std::string& script, const std::filesystem::path& folder,
                std::string* output);

}  // namespace kt8::test
