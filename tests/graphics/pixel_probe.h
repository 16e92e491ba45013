#pragma once
// Where a drawing left ink on a bitmap.
#include <algorithm>
#include <optional>

#include "platform/graphics/bitmap.h"

namespace kt8::gfx::testing {

struct PixelBox {
    int left;
    int top;
    int right;   // exclusive
    int bottom;  // exclusive
};

// The smallest box holding every pixel that is not fully transparent.
inline std::optional<PixelBox> inkBounds(const Bitmap& bitmap) {
    std::optional<PixelBox> box;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (bitmap.pixel(x, y).a == 0) {
                continue;
            }
            if (!box) {
                box = PixelBox{x, y, x + 1, y + 1};
            }
            box->left = std::min(box->left, x);
            box->top = std::min(box->top, y);
            box->right = std::max(box->right, x + 1);
            box->bottom = std::max(box->bottom, y + 1);
        }
    }
    return box;
}

}  // namespace kt8::gfx::testing
