#pragma once
// A cairo drawing context on a Bitmap. Coordinates are the caller's view coordinates: top-left
// origin, y down, in points; the device scale maps points to the bitmap's pixels.
//
// Bad values (non-finite numbers, empty rectangles, a transform that cannot be inverted, an
// unmatched restore) draw nothing rather than breaking the context: cairo would otherwise
// enter a sticky error state and silently ignore every later call. The target's pixels are up
// to date after every drawing call.
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include <cairo.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/text.h"

namespace kt8::gfx {

struct GradientStop {
    double location = 0;  // 0 at the top of the filled rectangle, 1 at its bottom
    Color color;
};

class Canvas {
public:
    // Draws into `target`, which must outlive the canvas. Nothing for a bitmap without pixels
    // or a scale that is not a positive finite number.
    static std::optional<Canvas> create(Bitmap& target, double deviceScale = 1);

    Canvas(Canvas&&) noexcept = default;
    Canvas& operator=(Canvas&&) = delete;

    double deviceScale() const { return deviceScale_; }

    void save();
    void restore();
    void translate(double tx, double ty);
    void concat(const AffineTransform& transform);
    // Intersects the clip with the rectangle, until the matching restore.
    void clipToRect(const Rect& rect);
    // Intersects the clip with the union of the rectangles (nothing when there are none).
    void clipToRects(std::span<const Rect> rects);
    // The box around what the clip still lets through, in the current user space.
    Rect clipExtents() const;

    void fillRect(const Rect& rect, const Color& color);
    // The line is centred on the rectangle's edge.
    void strokeRect(const Rect& rect, double lineWidth, const Color& color);
    // The radius is limited to half the shorter side.
    void fillRoundedRect(const Rect& rect, double cornerRadius, const Color& color);
    // The shape the corners enclose, joined in order; nothing when a corner is not finite.
    void fillPolygon(std::span<const Point> corners, const Color& color);
    // Interpolates from the rectangle's top edge down to its bottom edge.
    void fillVerticalGradient(const Rect& rect, std::span<const GradientStop> stops);
    // Scales the whole bitmap to fill the rectangle, first row at the rectangle's top.
    // The source must not be this canvas's own target.
    void drawBitmap(const Bitmap& source, const Rect& rect, double opacity = 1);
    // One line, aligned horizontally in the rectangle and centred vertically; a line wider
    // than the rectangle ends in an ellipsis. Text outside the rectangle's height is not
    // clipped.
    void drawText(std::string_view text, const TextStyle& style, const Rect& rect);

private:
    struct CairoRelease {
        void operator()(cairo_t* cr) const;
    };
    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const;
    };

    Canvas(std::unique_ptr<cairo_surface_t, SurfaceRelease> surface, std::unique_ptr<cairo_t, CairoRelease> cr,
           double deviceScale);
    void finishDrawing();

    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface_;
    std::unique_ptr<cairo_t, CairoRelease> cr_;
    double deviceScale_ = 1;
    int saveDepth_ = 0;
};

}  // namespace kt8::gfx
