#pragma once
// Replacing a file whole: readers see the old contents or the new, never a mixture.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace kt8 {

// Writes to a fresh temporary file in the same folder, flushes it to disk and renames it over
// `hostPath`. On failure the old file is untouched, the temporary is removed and the reason says
// why. Temporaries that killed writers left in the folder are removed first.
Result<void> atomicWriteFile(const std::filesystem::path& hostPath, std::span<const std::uint8_t> bytes);

// The same for a file of the device, written on an app's behalf: the reason names files by their
// device paths, as the app knows them, never by where the device lives on the host.
Result<void> atomicWriteDeviceFile(std::string_view devicePath, std::span<const std::uint8_t> bytes);

// Takes a file's bytes a piece at a time, in order; answers false when they could not be taken.
using ByteSink = std::function<bool(std::span<const std::uint8_t> piece)>;
// Hands a file's bytes to the sink in order; answers false when it could not make them all.
using ByteMaker = std::function<bool(const ByteSink& sink)>;

// The same as atomicWriteDeviceFile for bytes made as they are written, never held whole. When
// `make` fails the old file is untouched and the reason is `whyNotMade`.
Result<void> atomicWriteDeviceFile(std::string_view devicePath, const ByteMaker& make, const std::string& whyNotMade);

// Replaces the entry `name` of the folder open as `folder` whole, as above, with the bytes `make`
// hands over; `folderName` and `fileName` are how reasons name the two.
Result<void> replaceInFolder(int folder, const std::string& name, const ByteMaker& make, const std::string& whyNotMade,
                             const std::string& folderName, const std::string& fileName);

// Reads a whole regular file of at most `limit` bytes; false for a missing, unreadable or larger
// file, and for anything that is not a regular file.
bool readWholeFile(const std::filesystem::path& hostPath, std::size_t limit, std::string& contents);

}  // namespace kt8
