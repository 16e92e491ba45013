#pragma once
// Pictures from outside, recognised by their content rather than a file name: PNG or JPEG.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/graphics/bitmap.h"

namespace kt8::gfx {

struct DecodedImage {
    Bitmap bitmap;
    // How the stored pixels are meant to be shown, as an EXIF orientation value 1..8.
    int exifOrientation = 1;
};

// Nothing for data that is neither format, damaged, truncated or too large.
std::optional<DecodedImage> decodeImage(std::span<const std::uint8_t> bytes);
std::optional<DecodedImage> decodeImageFile(const std::filesystem::path& path);

} // namespace kt8::gfx
