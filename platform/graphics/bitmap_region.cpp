/*
 * Copies rectangles of pixels row by row, either into a newly allocated bitmap of the source's
 * format or between two bitmaps at the same coordinates.
 */
#include "platform/graphics/bitmap_region.h"

#include <algorithm>
#include <cstring>

namespace kt8::gfx {

std::optional<Bitmap> copyRegion(const Bitmap& source, int x, int y, int width, int height) {
    // The far edges are tested by subtraction because x + width could overflow: in a source 100
    // wide, x = 90 leaves 10, so a width of 11 is refused.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || width > source.width() - x || height > source.height() - y) {
        return std::nullopt;
    }
    std::optional<Bitmap> copy = Bitmap::create(width, height, source.format());
    if (!copy) {
        return std::nullopt;
    }
    for (int row = 0; row < height; ++row) {
        std::copy_n(source.argbRow(y + row) + x, width, copy->argbRow(row));
    }
    return copy;
}

void copyArea(const Bitmap& from, Bitmap& to, const PixelRect& area) {
    for (int y = area.y; y < area.y + area.height; ++y)
        std::memcpy(to.argbRow(y) + area.x, from.argbRow(y) + area.x, static_cast<std::size_t>(area.width) * 4);
}

}  // namespace kt8::gfx
