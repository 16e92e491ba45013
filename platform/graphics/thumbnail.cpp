/*
 * Scales the whole stored bitmap over a new square and centres it, so the square's own edges cut
 * off the overhang.
 */
#include "platform/graphics/thumbnail.h"

#include <algorithm>

#include "platform/graphics/canvas.h"

namespace kt8::gfx {

std::optional<Bitmap> squareThumbnail(const Bitmap& stored, int side) {
    std::optional<Bitmap> square = Bitmap::create(side, side);
    if (!square) {
        return std::nullopt;
    }
    // The canvas goes before the square is handed over.
    {
        std::optional<Canvas> canvas = Canvas::create(*square);
        if (!canvas) {
            return std::nullopt;
        }
        // The larger ratio leaves no bare strip: 400 by 200 into side 100 takes max(0.25, 0.5), so
        // 200 by 100 is drawn at x -50, y 0.
        const double fill =
            std::max(static_cast<double>(side) / stored.width(), static_cast<double>(side) / stored.height());
        const double width = stored.width() * fill;
        const double height = stored.height() * fill;
        canvas->drawBitmap(stored, {(side - width) / 2, (side - height) / 2, width, height});
    }
    return square;
}

}  // namespace kt8::gfx
