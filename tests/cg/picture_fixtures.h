#pragma once
// Small pictures for the picture tests, built independently of the code under test: bitmaps
// from a colour rule, JPEGs written by TurboJPEG with a hand-built EXIF segment, and the eight
// stored layouts of an upright picture worked out from what EXIF says about each.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"

namespace pictures_test {

using kt8::gfx::Bitmap;
using kt8::gfx::RGBA8;

Bitmap makeBitmap(int width, int height, const std::function<RGBA8(int x, int y)>& colour);
// The bitmap as an image.
kt8::gfx::PictureRef share(Bitmap bitmap);

// Every pixel of a different opaque colour, so any misplaced pixel shows.
RGBA8 uniqueColour(int x, int y);

// A quality-100, unsubsampled JPEG of the bitmap's colours (alpha dropped).
std::vector<std::uint8_t> encodeJPEG(const Bitmap& bitmap);
enum class ByteOrder { Intel, Motorola };
// The JPEG with an APP1 "Exif" segment right after its start marker, holding one IFD0 entry:
// tag 0x0112 of the given type (3 = SHORT) and value.
std::vector<std::uint8_t> withEXIFOrientation(const std::vector<std::uint8_t>& jpeg, int value,
                                              ByteOrder order = ByteOrder::Intel, std::uint16_t type = 3);

// The pixels a camera stores for `upright` under an EXIF orientation value 1..8: EXIF names
// the sides of the shown picture where the stored first row and first column go.
Bitmap storedLayout(const Bitmap& upright, int exifOrientation);

// The toolkit's orientation code for an EXIF value, as the platform documents the mapping.
int orientationCodeForEXIF(int exifOrientation);

}  // namespace pictures_test
