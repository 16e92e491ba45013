#pragma once
// PNG in and out of the working pixel format. Input is untrusted: a damaged, truncated or
// absurdly large file gives nothing, and the size is refused from the header alone, before any
// pixel memory is taken.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/pixel_size.h"

namespace kt8::gfx {

class Picture;

enum class PNGDecodeError {
    // Missing, unreadable, damaged, truncated or not a PNG at all.
    NotDecodable,
    // A well-formed header whose size is beyond what a bitmap may be.
    TooLarge,
};

// Every colour type and bit depth (palette, grey, grey+alpha, RGB, RGBA, 16-bit, tRNS,
// interlaced). Samples are taken as they are stored, without gamma conversion; 16-bit ones
// are reduced to 8 bits by rounding. When nothing is returned and `whyNot` is given, it receives the reason.
std::optional<Bitmap> decodePNG(std::span<const std::uint8_t> bytes, PNGDecodeError* whyNot = nullptr);
std::optional<Bitmap> decodePNGFile(const std::filesystem::path& path, PNGDecodeError* whyNot = nullptr);

// The PNG that `fd` reads from its start, without using or moving the descriptor's position.
std::optional<Bitmap> decodePNGDescriptor(int fd, PNGDecodeError* whyNot = nullptr);

// The size the header gives, read as decodePNG reads it; nothing when it cannot be read.
std::optional<PixelSize> readPNGSize(std::span<const std::uint8_t> bytes);

// 8-bit RGBA, straight alpha (a fully transparent pixel is written as 0,0,0,0).
// compressionLevel is on zlib's scale, 0..9, clamped: 0 stores, up to 6 packs as fast as it can,
// 7..9 trade time for size. Empty only when memory runs out.
std::vector<std::uint8_t> encodePNG(const Bitmap& bitmap, int compressionLevel = 6);
// The same for a picture; one not yet drawn is drawn a few rows at a time as they are packed,
// on every core, without its whole bitmap ever being made.
std::vector<std::uint8_t> encodePNG(const Picture& picture, int compressionLevel = 6);
// Takes the pieces of a PNG file in order; answers false to stop the writing.
using PNGSink = std::function<bool(std::span<const std::uint8_t> piece)>;
// The same file handed out a piece at a time as it is packed, so that it is never held whole:
// each band of rows goes out as an IDAT chunk of its own. False when the writing was stopped or
// failed (the sink has then had part of a file).
bool writePNG(const Picture& picture, const PNGSink& sink, int compressionLevel = 6);

}  // namespace kt8::gfx
