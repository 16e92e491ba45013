#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/text_layout.h"

namespace kt8::gfx {

namespace {

bool isUsable(const Rect& rect) {
    // An infinite width would pass the sign tests alone, so finiteness is asked for separately.
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height) &&
           rect.width > 0 && rect.height > 0;
}

bool isUsable(const cairo_matrix_t& matrix) {
    // cairo_matrix_invert overwrites its argument, so the test runs on a copy.
    cairo_matrix_t inverse = matrix;
    return std::isfinite(matrix.xx) && std::isfinite(matrix.yx) && std::isfinite(matrix.xy) &&
           std::isfinite(matrix.yy) && std::isfinite(matrix.x0) && std::isfinite(matrix.y0) &&
           cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS;
}

// cairo clamps components to 0..1 but lets NaN through into its integer conversion.
double unitInterval(double value) { return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0); }

void setSource(cairo_t* cr, const Color& color) {
    cairo_set_source_rgba(cr, unitInterval(color.red), unitInterval(color.green), unitInterval(color.blue),
                          unitInterval(color.alpha));
}

// The bitmap's memory as a cairo surface. cairo only reads a surface used as a source, which
// is what makes wrapping a const bitmap sound.
cairo_surface_t* wrapPixels(const Bitmap& bitmap) {
    // The surface borrows the memory without owning it, so the bitmap must stay alive until
    // finishAndDestroy has run on the surface.
    return cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bitmap.data()), CAIRO_FORMAT_ARGB32,
                                               bitmap.width(), bitmap.height(), bitmap.stride());
}

// Finishing, not just releasing, guarantees cairo holds no reference into the bitmap's
// memory afterwards (a snapshot or cache could otherwise keep the surface alive).
void finishAndDestroy(cairo_surface_t* surface) {
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

void addRoundedRectPath(cairo_t* cr, const Rect& rect, double radius) {
    const double left = rect.x;
    const double top = rect.y;
    const double right = rect.x + rect.width;
    const double bottom = rect.y + rect.height;
    constexpr double quarter = std::numbers::pi / 2;
    // Starting a new sub-path keeps the first arc from being joined to an earlier point. With y
    // down the angles grow clockwise, so the arcs run from the top right corner round to the top
    // left; cairo links them with straight lines, and closing the path adds the top edge. A radius
    // of 0 leaves a plain rectangle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, right - radius, top + radius, radius, -quarter, 0);
    cairo_arc(cr, right - radius, bottom - radius, radius, 0, quarter);
    cairo_arc(cr, left + radius, bottom - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr, left + radius, top + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

PangoAlignment pangoAlignment(TextAlignment alignment) {
    switch (alignment) {
    case TextAlignment::Left: return PANGO_ALIGN_LEFT;
    case TextAlignment::Center: return PANGO_ALIGN_CENTER;
    case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
    }
    // Reached only by a value that matches no enumerator.
    return PANGO_ALIGN_LEFT;
}

}  // namespace

// cr_ is declared after surface_ and so is destroyed before it: the context is gone by the time
// the surface under it is finished.
void Canvas::CairoRelease::operator()(cairo_t* cr) const { cairo_destroy(cr); }

void Canvas::SurfaceRelease::operator()(cairo_surface_t* surface) const { finishAndDestroy(surface); }

std::optional<Canvas> Canvas::create(Bitmap& target, double deviceScale) {
    if (target.data() == nullptr || !std::isfinite(deviceScale) || deviceScale <= 0) {
        return std::nullopt;
    }
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(wrapPixels(target));
    // cairo reports failure through an error object rather than a null pointer, so the status is
    // what has to be asked, here and for the context below.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    // The scale belongs to the surface, not to the context's matrix, so transforms and clip boxes
    // stay in points. At scale 2, a rectangle from x = 10 to 15 covers pixels 20 to 30.
    cairo_surface_set_device_scale(surface.get(), deviceScale, deviceScale);
    std::unique_ptr<cairo_t, CairoRelease> cr(cairo_create(surface.get()));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return Canvas(std::move(surface), std::move(cr), deviceScale);
}

Canvas::Canvas(std::unique_ptr<cairo_surface_t, SurfaceRelease> surface, std::unique_ptr<cairo_t, CairoRelease> cr,
               double deviceScale)
    : surface_(std::move(surface)), cr_(std::move(cr)), deviceScale_(deviceScale) {}

// cairo may hold back work on a surface; its memory may be read directly only after a flush.
void Canvas::finishDrawing() { cairo_surface_flush(surface_.get()); }

void Canvas::save() {
    cairo_save(cr_.get());
    ++saveDepth_;
}

void Canvas::restore() {
    // saveDepth_ counts the saves still open. One cairo_restore too many would put the context
    // into an error state, so the call is dropped instead.
    if (saveDepth_ == 0) {
        return;
    }
    cairo_restore(cr_.get());
    --saveDepth_;
}

void Canvas::translate(double tx, double ty) { concat({1, 0, 0, 1, tx, ty}); }

void Canvas::concat(const AffineTransform& transform) {
    cairo_matrix_t applied;
    cairo_matrix_init(&applied, transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty);
    cairo_matrix_t current;
    cairo_get_matrix(cr_.get(), &current);
    cairo_matrix_t combined;
    // The new transform applies first and the current one after it: under a scale of 2, a
    // translation by 10 takes x = 1 to 11 and then to 22. The product is what gets tested, as two
    // finite matrices can still overflow when multiplied.
    cairo_matrix_multiply(&combined, &applied, &current);
    if (isUsable(combined)) {
        cairo_set_matrix(cr_.get(), &combined);
        return;
    }
    // A space collapsed to a line or a point covers no pixels, and one with no finite place
    // has none to cover: draw nothing until restore.
    cairo_new_path(cr_.get());
    // The matrix keeps its last usable value; the empty clip alone stops the drawing.
    cairo_rectangle(cr_.get(), 0, 0, 0, 0);
    cairo_clip(cr_.get());
}

void Canvas::clipToRects(std::span<const Rect> rects) {
    cairo_new_path(cr_.get());
    // Usable rectangles all wind the same way, so under cairo's default winding rule overlapping
    // ones add up to a union instead of cutting holes in each other. An unusable one is skipped
    // without affecting the rest.
    for (const Rect& rect : rects)
        if (isUsable(rect)) cairo_rectangle(cr_.get(), rect.x, rect.y, rect.width, rect.height);
    cairo_rectangle(cr_.get(), 0, 0, 0, 0);  // so that no rectangle at all clips everything away
    cairo_clip(cr_.get());
}

Rect Canvas::clipExtents() const {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr_.get(), &x1, &y1, &x2, &y2);
    // cairo answers with two corners. After a rotation the box can be larger than the clip itself.
    return {x1, y1, x2 - x1, y2 - y1};
}

void Canvas::clipToRect(const Rect& rect) {
    cairo_new_path(cr_.get());
    if (isUsable(rect)) {
        cairo_rectangle(cr_.get(), rect.x, rect.y, rect.width, rect.height);
    } else {
        // An unusable rectangle must clip everything away; skipping it would leave the old clip
        // open and let later drawing through.
        cairo_rectangle(cr_.get(), 0, 0, 0, 0);
    }
    cairo_clip(cr_.get());
}

void Canvas::fillRect(const Rect& rect, const Color& color) {
    if (!isUsable(rect)) {
        return;
    }
    cairo_new_path(cr_.get());
    cairo_rectangle(cr_.get(), rect.x, rect.y, rect.width, rect.height);
    setSource(cr_.get(), color);
    cairo_fill(cr_.get());
    finishDrawing();
}

void Canvas::strokeRect(const Rect& rect, double lineWidth, const Color& color) {
    if (!isUsable(rect) || !std::isfinite(lineWidth) || lineWidth <= 0) {
        return;
    }
    cairo_new_path(cr_.get());
    cairo_rectangle(cr_.get(), rect.x, rect.y, rect.width, rect.height);
    // The width is in user units and scales with the transform. A line of 2 around a rectangle
    // from x = 10 to 30 paints 9 to 11 and 29 to 31.
    cairo_set_line_width(cr_.get(), lineWidth);
    setSource(cr_.get(), color);
    cairo_stroke(cr_.get());
    finishDrawing();
}

void Canvas::fillRoundedRect(const Rect& rect, double cornerRadius, const Color& color) {
    if (!isUsable(rect)) {
        return;
    }
    const double limit = std::min(rect.width, rect.height) / 2;
    // A negative radius becomes 0 and an infinite one the limit, but NaN would pass through clamp
    // and is caught first. A 40 by 20 rectangle asked for a radius of 50 gets 10, which rounds its
    // short sides into half circles.
    const double radius = std::isnan(cornerRadius) ? 0 : std::clamp(cornerRadius, 0.0, limit);
    cairo_new_path(cr_.get());
    addRoundedRectPath(cr_.get(), rect, radius);
    setSource(cr_.get(), color);
    cairo_fill(cr_.get());
    finishDrawing();
}

void Canvas::fillPolygon(std::span<const Point> corners, const Color& color) {
    if (corners.size() < 3 ||
        !std::ranges::all_of(corners, [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); })) {
        return;
    }
    cairo_new_path(cr_.get());
    for (const Point& corner : corners) cairo_line_to(cr_.get(), corner.x, corner.y);
    cairo_close_path(cr_.get());
    setSource(cr_.get(), color);
    cairo_fill(cr_.get());
    finishDrawing();
}

void Canvas::fillVerticalGradient(const Rect& rect, std::span<const GradientStop> stops) {
    if (!isUsable(rect) || stops.empty()) {
        return;
    }
    // Both ends share one x, so the colour changes only with y. Beyond the first and last stops
    // their colours simply continue, and two stops at the same location make a hard edge in the
    // order given.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, rect.y, 0, rect.y + rect.height);
    for (const GradientStop& stop : stops) {
        cairo_pattern_add_color_stop_rgba(gradient, unitInterval(stop.location), unitInterval(stop.color.red),
                                          unitInterval(stop.color.green), unitInterval(stop.color.blue),
                                          unitInterval(stop.color.alpha));
    }
    cairo_new_path(cr_.get());
    cairo_rectangle(cr_.get(), rect.x, rect.y, rect.width, rect.height);
    cairo_set_source(cr_.get(), gradient);
    cairo_fill(cr_.get());
    // The context took its own reference in cairo_set_source, so this gives up only the local one.
    cairo_pattern_destroy(gradient);
    finishDrawing();
}

void Canvas::drawBitmap(const Bitmap& source, const Rect& rect, double opacity) {
    if (!isUsable(rect) || source.data() == nullptr) {
        return;
    }
    cairo_surface_t* pixels = wrapPixels(source);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels);
    cairo_matrix_t toSource;
    // A pattern's matrix runs from user space to the source, the reverse of the drawing direction,
    // and the translation applies before the scale. For a source 200 wide drawn at x = 10 with
    // width 50, x = 60 becomes 50 and then 200, the source's right edge.
    cairo_matrix_init_scale(&toSource, source.width() / rect.width, source.height() / rect.height);
    cairo_matrix_translate(&toSource, -rect.x, -rect.y);
    cairo_pattern_set_matrix(pattern, &toSource);
    // GOOD box-filters when shrinking (pictures are mostly drawn smaller than they are), where
    // BILINEAR would sample only a few source pixels and alias; enlarging is bilinear either way.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Edge pixels repeat outward so the filter does not fade the rectangle's border.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

    // The padded pattern has no edge of its own, so painting would fill the whole clip; clipping
    // to the rectangle bounds it. The restore also puts back the previous source, so the context
    // has let go of the wrapped pixels before their surface is finished. This pair is balanced
    // here and leaves saveDepth_ alone.
    cairo_save(cr_.get());
    cairo_new_path(cr_.get());
    cairo_rectangle(cr_.get(), rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr_.get());
    cairo_set_source(cr_.get(), pattern);
    cairo_paint_with_alpha(cr_.get(), unitInterval(opacity));
    cairo_restore(cr_.get());

    cairo_pattern_destroy(pattern);
    finishAndDestroy(pixels);
    finishDrawing();
}

void Canvas::drawText(std::string_view text, const TextStyle& style, const Rect& rect) {
    if (!isUsable(rect)) {
        return;
    }
    const PangoContextHandle context = makeTextContext(cr_.get());
    const PangoLayoutHandle layout =
        makeSingleLineLayout(context.get(), text, style.font, rect.width, pangoAlignment(style.alignment));
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout.get(), &width, &height);
    cairo_new_path(cr_.get());
    // Alignment happens inside the layout, which is given the rectangle's width, so the starting x
    // is the left edge in every case. Text 16 high in a rectangle 40 high starts 12 down; taller
    // text gets a negative offset and sticks out equally above and below.
    cairo_move_to(cr_.get(), rect.x, rect.y + (rect.height - pango_units_to_double(height)) / 2);
    setSource(cr_.get(), style.color);
    pango_cairo_show_layout(cr_.get(), layout.get());
    finishDrawing();
}

}  // namespace kt8::gfx
