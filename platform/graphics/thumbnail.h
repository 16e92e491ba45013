#pragma once
// The album's small pictures: a photo scaled to fill a square and cut evenly at its longer sides.
#include <optional>

#include "platform/graphics/bitmap.h"

namespace kt8::gfx {

// Made from the stored pixels, before any orientation is applied: cutting out the middle
// commutes with every turn and mirror, so the square shown under the photo's orientation is the
// middle of the upright photo. Nothing for a side a bitmap may not have.
std::optional<Bitmap> squareThumbnail(const Bitmap& stored, int side);

}  // namespace kt8::gfx
