#pragma once
// Adding a picture from the host to a device's saved-photos album, as `kt8 device add-photo`
// and a file dropped on the device's window do.
#include <filesystem>

#include "platform/foundation/Result.h"

namespace kt8 {

// Copies `picture` into the album of the device at `deviceRoot` under its own name, after
// checking that it decodes as a PNG or JPEG. A name already taken gets a number ("name-2.jpg");
// nothing in the album is ever replaced. A name without a picture extension gets the one its
// content calls for, so the album lists it. Answers the device path of the album file made, or why
// there is none. The album is reached through the device's jail.
Result<std::string> addPhotoToAlbum(const std::filesystem::path& picture, const std::filesystem::path& deviceRoot);

}  // namespace kt8
