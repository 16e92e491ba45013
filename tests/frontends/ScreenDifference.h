#pragma once
// Comparing what two runs showed, pixel by pixel.
#include "platform/graphics/bitmap.h"

namespace kt8::test {

// How many pixels of `expected` differ by more than a rounding step in any channel from the
// pixels at the same place in `shown`, from row `firstRow` down; -1 when `shown` cannot hold
// `expected`. Rows above `firstRow` are left out where they show something that changes between
// runs, such as the status bar's clock.
long differingPixels(const gfx::Bitmap& shown, const gfx::Bitmap& expected, int firstRow = 0);

}  // namespace kt8::test
