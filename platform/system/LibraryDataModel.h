#pragma once
// Which build of a hook library an app opens. Both data models' builds are shared objects of the
// same machine, so nothing stops a 64-bit library from opening in a 32-bit app, where it would read
// every CGFloat and BOOL of the platform wrongly; the platform build it links against tells. A
// universal library holds a build for each model, and an app takes the one of its own.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/foundation/Result.h"

namespace kt8 {

// 32 or 64 for a shared object linked against that build of the platform; nothing for bytes that
// are not a readable shared object or one that links against neither.
std::optional<int> dataModelOfSharedObject(std::span<const std::uint8_t> bytes);

// What an app opens of a library file: a build inside a universal library, or the file itself.
struct LibraryBuild {
    std::span<const std::uint8_t> bytes;
};

// For a universal library, its build for `appModel`. For any other file, the file itself, which
// the dynamic linker judges: one that is no shared object fails there, with its reason. An error,
// worded to follow "not loading NAME: ", for a shared object of another data model, a universal
// library with no build for `appModel`, and a damaged universal library (one whose build for
// `appModel` links against the other model's platform is damaged too).
Result<LibraryBuild> buildForApp(std::span<const std::uint8_t> file, int appModel);

}  // namespace kt8
