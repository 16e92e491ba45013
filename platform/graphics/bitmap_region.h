#pragma once
// A checked copy of part of a bitmap: the copy is as large as its source can be, so it is
// taken through Bitmap::create and refused like any other allocation.
#include <optional>

#include "platform/graphics/bitmap.h"

namespace kt8::gfx {

// Nothing when the region is empty, not wholly inside the source, or memory cannot be had.
std::optional<Bitmap> copyRegion(const Bitmap& source, int x, int y, int width, int height);

}  // namespace kt8::gfx
