#pragma once
// Pictures from outside, recognised by their content rather than a file name: PNG or JPEG.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/graphics/bitmap.h"

namespace kt8::gfx {

// No camera's file comes near this; a larger file is not read at all.
inline constexpr std::size_t kMostPictureFileBytes = std::size_t{256} << 20;

struct DecodedImage {
    Bitmap bitmap;
    // How the stored pixels are meant to be shown, as an EXIF orientation value 1..8.
    int exifOrientation = 1;
};

// Nothing for data that is neither format, damaged, truncated or too large. A JPEG beyond the
// bitmap limits comes out smaller, at the largest of the scales its decoder reaches cheaply that
// fits; a PNG has no such scales and is refused. With `shorterSideAtLeast`, a JPEG comes out at
// the smallest of those scales whose shorter side keeps that many pixels: enough for a thumbnail.
std::optional<DecodedImage> decodeImage(std::span<const std::uint8_t> bytes, int shorterSideAtLeast = 0);
std::optional<DecodedImage> decodeImageFile(const std::filesystem::path& path, int shorterSideAtLeast = 0);
// The same for a regular file open for reading; the descriptor stays the caller's, its position unused.
std::optional<DecodedImage> decodeImageDescriptor(int fd, int shorterSideAtLeast = 0);

// Why `bytes` gave no picture, in words that follow the picture's name for a person to read:
// its size and the limit when its header claims more than may be decoded, and otherwise that it
// is not a PNG or JPEG picture that can be read. Only the headers are read.
std::string whyNotDecodable(std::span<const std::uint8_t> bytes);

}  // namespace kt8::gfx
