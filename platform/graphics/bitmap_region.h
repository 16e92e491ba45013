#pragma once
// Parts of bitmaps: a checked copy of part of one, taken through Bitmap::create and refused like
// any other allocation, as it is as large as its source can be; and part of one copied into the
// same place of another, as damage is carried from one screen to the next.
#include <optional>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/damage.h"

namespace kt8::gfx {

// Nothing when the region is empty, not wholly inside the source, or memory cannot be had.
std::optional<Bitmap> copyRegion(const Bitmap& source, int x, int y, int width, int height);

// `area` must lie inside both bitmaps, as damage of their common size does.
void copyArea(const Bitmap& from, Bitmap& to, const PixelRect& area);

}  // namespace kt8::gfx
