#pragma once
// JPEG into the working pixel format, with the EXIF orientation tag that says how the stored
// pixels are meant to be shown. Input is untrusted: damaged, truncated or oversized data gives
// nothing, and the size is judged from the header before any pixel memory is taken.
//
// Cameras take photos beyond the bitmap limits (108 and 200 megapixels), and the decoder can
// shrink a JPEG by a half, a quarter or an eighth as it decodes, for less work than decoding it
// whole. So such a photo is decoded at the largest of those scales that fits within the limits.
// What a file may cost is bounded all the same: a header claims up to 65500 pixels a side, and
// arithmetic coding or a progressive file's many scans make each pixel nearly free to claim.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/pixel_size.h"

namespace kt8::gfx {

struct DecodedJPEG {
    Bitmap bitmap;
    // The EXIF value 1..8 (1: stored as shown); 1 when the tag is absent or out of range.
    int exifOrientation = 1;
};

bool looksLikeJPEG(std::span<const std::uint8_t> bytes);

// Baseline and progressive, grey and colour (not CMYK). Any decoder warning, such as data
// ending early, counts as damage: a half-grey photo is worse than none. With
// `shorterSideAtLeast`, the photo comes out at the smallest of the decoder's scales whose shorter
// side keeps that many pixels (but never larger than the limits allow): all a thumbnail needs.
std::optional<DecodedJPEG> decodeJPEG(std::span<const std::uint8_t> bytes, int shorterSideAtLeast = 0);

// A header claims up to 65500 pixels a side. Past this a JPEG is refused rather than shrunk:
// even one pass over a billion pixels takes seconds at any scale.
inline constexpr std::int64_t kMostJPEGPixels = 1'000'000'000;
// The size the frame header gives; nothing when the headers cannot be read.
std::optional<PixelSize> readJPEGSize(std::span<const std::uint8_t> bytes);
// Whether a JPEG of this size is decoded at all (at whatever scale fits the bitmap limits).
bool jpegSizeIsAllowed(PixelSize size);
// The size a JPEG of `size` comes out at: the largest of 1, 1/2, 1/4 and 1/8 that fits the
// bitmap limits, or smaller for `shorterSideAtLeast` as decodeJPEG does it.
PixelSize jpegDecodedSize(PixelSize size, int shorterSideAtLeast = 0);

// The orientation tag of IFD0 in the APP1 "Exif" segment; 1 when there is none usable.
int readEXIFOrientation(std::span<const std::uint8_t> jpeg);

// A baseline JPEG of the bitmap's colour (alpha is dropped) at quality 1..100 (clamped), with
// an APP1 "Exif" segment right after the start marker whose IFD0 holds only the orientation
// tag, `exifOrientation` (clamped to 1..8). Empty when encoding fails.
std::vector<std::uint8_t> encodeJPEG(const Bitmap& bitmap, int quality, int exifOrientation = 1);

}  // namespace kt8::gfx
