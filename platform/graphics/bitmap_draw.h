#pragma once
// Drawing one bitmap onto another through an arbitrary affine map: the core of the platform's
// bitmap contexts, which express every drawing as such a map in pixels.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/geometry.h"

namespace kt8::gfx {

// Both spaces are pixel spaces with the origin at the first row's left edge, y down, pixel
// edges on whole numbers; `sourceToTarget` maps the source's into the target's. Composites
// source-over with bilinear sampling. The source's edge pixels are extended outward for the
// filter, so its border is not faded from within; edges that fall between target pixels are
// antialiased. A map that is not finite or cannot be inverted draws nothing. The target's alpha
// is never read for its colour, so a target treated as opaque may hold anything there. The
// source must not be the target.
void drawBitmapMapped(Bitmap& target, const Bitmap& source, const AffineTransform& sourceToTarget);

}  // namespace kt8::gfx
