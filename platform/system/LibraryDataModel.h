#pragma once
// Which data model a hook library was built for. Both builds are shared objects of the same
// machine, so nothing stops a 64-bit library from opening in a 32-bit app, where it would read
// every CGFloat and BOOL of the platform wrongly; the platform build it links against tells.
#include <filesystem>
#include <optional>

namespace kt8 {

// 32 or 64 for a library linked against that build of the platform; nothing for a file that is
// not a readable shared object or that links against neither.
std::optional<int> dataModelOfLibrary(const std::filesystem::path& library);

}  // namespace kt8
