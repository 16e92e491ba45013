#pragma once
// Small pieces the screen tests share: solid pictures to draw and reading the drawn screen in points.
#include <optional>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/geometry.h"

namespace kt8::device::testing {

inline gfx::Bitmap solidBitmap(gfx::RGBA8 color, int side = 8) {
    gfx::Bitmap bitmap = *gfx::Bitmap::create(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) bitmap.setPixel(x, y, color);
    }
    return bitmap;
}

// The pixel under a point of a screen drawn at `scale`.
inline gfx::RGBA8 pixelAt(const gfx::Bitmap& screen, double scale, gfx::Point point) {
    return screen.pixel(static_cast<int>(point.x * scale), static_cast<int>(point.y * scale));
}

inline gfx::Point centreOf(const gfx::Rect& rect) { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }

inline bool overlap(const gfx::Rect& a, const gfx::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

inline bool inside(const gfx::Rect& inner, const gfx::Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Whether any pixel of the region (in points) is near white: where the screens draw their text.
inline bool hasWhiteInk(const gfx::Bitmap& screen, double scale, const gfx::Rect& region) {
    for (int y = static_cast<int>(region.y * scale); y < static_cast<int>((region.y + region.height) * scale); ++y) {
        for (int x = static_cast<int>(region.x * scale); x < static_cast<int>((region.x + region.width) * scale); ++x) {
            const gfx::RGBA8 p = screen.pixel(x, y);
            if (p.r > 230 && p.g > 230 && p.b > 230) return true;
        }
    }
    return false;
}

}  // namespace kt8::device::testing
