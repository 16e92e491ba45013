#pragma once
// Maps that move every pixel exactly onto another: quarter turns and mirrors with whole-pixel
// offsets. Drawing through one copies pixels, and two of them in a row are one of them.
#include <optional>

#include "platform/graphics/geometry.h"

namespace kt8::gfx {

// The map with its single-precision noise taken out when it is such a turn (pixel spaces,
// y down, pixel edges on whole numbers); nothing otherwise. Callers working in single
// precision turn by quarter turns with sines of about 1e-8 and offsets a few ten-thousandths
// of a pixel off: those are quarter turns all the same.
std::optional<AffineTransform> wholePixelTurn(const AffineTransform& map);

// The map that applies `first`, then `second`.
AffineTransform then(const AffineTransform& first, const AffineTransform& second);

}  // namespace kt8::gfx
