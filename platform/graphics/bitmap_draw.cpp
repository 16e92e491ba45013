#include "platform/graphics/bitmap_draw.h"

#include <cairo.h>
#include <cmath>

namespace kt8::gfx {

namespace {

bool isUsable(const cairo_matrix_t& matrix) {
    cairo_matrix_t inverse = matrix;
    return std::isfinite(matrix.xx) && std::isfinite(matrix.yx) && std::isfinite(matrix.xy) &&
           std::isfinite(matrix.yy) && std::isfinite(matrix.x0) && std::isfinite(matrix.y0) &&
           cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* wrap(std::uint8_t* pixels, const Bitmap& bitmap, cairo_format_t format) {
    return cairo_image_surface_create_for_data(pixels, format, bitmap.width(), bitmap.height(),
                                               bitmap.stride());
}

// Finishing guarantees that cairo keeps no reference into the bitmaps' memory afterwards.
void finishAndDestroy(cairo_surface_t* surface) {
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

} // namespace

void drawBitmapMapped(Bitmap& target, const Bitmap& source, const AffineTransform& sourceToTarget,
                      bool targetIsOpaque) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, sourceToTarget.a, sourceToTarget.b, sourceToTarget.c,
                      sourceToTarget.d, sourceToTarget.tx, sourceToTarget.ty);
    if (!isUsable(matrix) || target.data() == nullptr || source.data() == nullptr) {
        return;
    }
    cairo_surface_t* canvas =
        wrap(target.data(), target, targetIsOpaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32);
    // cairo only reads a surface used as a source, which makes wrapping a const bitmap sound.
    cairo_surface_t* pixels =
        wrap(const_cast<std::uint8_t*>(source.data()), source, CAIRO_FORMAT_ARGB32);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels);
    // Bilinear at every scale: the maps drawn here turn and mirror photos at about their own
    // size, where cairo's GOOD filter measured neither sharper nor faster.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

    cairo_t* cr = cairo_create(canvas);
    cairo_set_matrix(cr, &matrix);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, 0, 0, source.width(), source.height());
    cairo_fill(cr);
    cairo_destroy(cr);

    cairo_pattern_destroy(pattern);
    finishAndDestroy(pixels);
    cairo_surface_flush(canvas);
    finishAndDestroy(canvas);
}

} // namespace kt8::gfx
