#include "platform/graphics/bitmap_draw.h"

#include <algorithm>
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

// Single-precision callers turn by quarter turns with sines of about 1e-8 and offsets a few
// ten-thousandths of a pixel off; those are quarter turns all the same, and are drawn as such.
double snapped(double v, double tolerance) {
    const double whole = std::round(v);
    return std::abs(v - whole) <= tolerance ? whole : v;
}

bool isUnitOrZero(double v) { return v == 0 || v == 1 || v == -1; }

// pixman's source-over of one premultiplied pixel, rounding as it does, so the quick path below
// gives the very bits cairo would.
std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t alpha = src >> 24;
    if (alpha == 0xFF) return src;
    if (alpha == 0) return dst;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t t = ((dst >> shift) & 0xFF) * (0xFF - alpha) + 0x80;
        const std::uint32_t sum = ((src >> shift) & 0xFF) + ((t + (t >> 8)) >> 8);
        out |= std::min<std::uint32_t>(sum, 0xFF) << shift;
    }
    return out;
}

// A map made only of quarter turns and mirrors with whole-pixel offsets puts every source pixel
// exactly on a target pixel: bilinear sampling then copies pixels, and the rectangle's edges lie
// on pixel edges. That is how photos are turned upright, and a plain loop over tiles does it
// several times faster than cairo's general path, with the bits cairo gives an exact map.
// Answers false for any other map.
bool drawWholePixelTurn(Bitmap& target, const Bitmap& source, const AffineTransform& map) {
    const AffineTransform m{snapped(map.a, 1e-6), snapped(map.b, 1e-6), snapped(map.c, 1e-6),
                            snapped(map.d, 1e-6), snapped(map.tx, 1e-3), snapped(map.ty, 1e-3)};
    const bool axisAligned = isUnitOrZero(m.a) && isUnitOrZero(m.b) && isUnitOrZero(m.c) && isUnitOrZero(m.d) &&
                             std::abs(m.a) + std::abs(m.c) == 1 && std::abs(m.b) + std::abs(m.d) == 1 &&
                             std::abs(m.a) + std::abs(m.b) == 1;
    if (!axisAligned || std::abs(m.tx) > 1e6 || std::abs(m.ty) > 1e6 || m.tx != std::floor(m.tx) ||
        m.ty != std::floor(m.ty)) {
        return false;
    }
    // The target box of the source rectangle, cut to the target.
    const double xs[] = {m.tx, m.a * source.width() + m.tx, m.c * source.height() + m.tx,
                         m.a * source.width() + m.c * source.height() + m.tx};
    const double ys[] = {m.ty, m.b * source.width() + m.ty, m.d * source.height() + m.ty,
                         m.b * source.width() + m.d * source.height() + m.ty};
    const int left = std::max(0, static_cast<int>(*std::min_element(xs, xs + 4)));
    const int right = std::min(target.width(), static_cast<int>(*std::max_element(xs, xs + 4)));
    const int top = std::max(0, static_cast<int>(*std::min_element(ys, ys + 4)));
    const int bottom = std::min(target.height(), static_cast<int>(*std::max_element(ys, ys + 4)));
    constexpr int kTile = 64;  // keeps both the rows written and the columns read in cache
    const std::uint32_t* pixels = source.argbRow(0);
    const std::ptrdiff_t sourceRow = source.stride() / 4;
    // One target pixel to the right is (a, c) in the source.
    const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(m.a) + static_cast<std::ptrdiff_t>(m.c) * sourceRow;
    for (int tileY = top; tileY < bottom; tileY += kTile) {
        for (int tileX = left; tileX < right; tileX += kTile) {
            const int endX = std::min(tileX + kTile, right);
            for (int y = tileY; y < std::min(tileY + kTile, bottom); ++y) {
                // The inverse of a signed permutation is its transpose.
                const double u = tileX + 0.5 - m.tx, v = y + 0.5 - m.ty;
                const auto sx = static_cast<std::ptrdiff_t>(std::floor(m.a * u + m.b * v));
                const auto sy = static_cast<std::ptrdiff_t>(std::floor(m.c * u + m.d * v));
                std::ptrdiff_t at = sy * sourceRow + sx;
                std::uint32_t* row = target.argbRow(y);
                for (int x = tileX; x < endX; ++x, at += step) row[x] = over(pixels[at], row[x]);
            }
        }
    }
    return true;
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
    if (!targetIsOpaque && drawWholePixelTurn(target, source, sourceToTarget)) {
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
