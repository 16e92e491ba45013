#pragma once
// JPEG into the working pixel format, with the EXIF orientation tag that says how the stored
// pixels are meant to be shown. Input is untrusted: damaged, truncated or oversized data gives
// nothing, and the size is judged from the header before any pixel memory is taken.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace kt8::gfx {

struct DecodedJPEG {
    Bitmap bitmap;
    // The EXIF value 1..8 (1: stored as shown); 1 when the tag is absent or out of range.
    int exifOrientation = 1;
};

bool looksLikeJPEG(std::span<const std::uint8_t> bytes);

// Baseline and progressive, grey and colour (not CMYK). Any decoder warning, such as data
// ending early, counts as damage: a half-grey photo is worse than none.
std::optional<DecodedJPEG> decodeJPEG(std::span<const std::uint8_t> bytes);

// The orientation tag of IFD0 in the APP1 "Exif" segment; 1 when there is none usable.
int readEXIFOrientation(std::span<const std::uint8_t> jpeg);

// A baseline JPEG of the bitmap's colour (alpha is dropped) at quality 1..100 (clamped), with
// an APP1 "Exif" segment right after the start marker whose IFD0 holds only the orientation
// tag, `exifOrientation` (clamped to 1..8). Empty when encoding fails.
std::vector<std::uint8_t> encodeJPEG(const Bitmap& bitmap, int quality, int exifOrientation = 1);

} // namespace kt8::gfx
