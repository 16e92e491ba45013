#pragma once
// Pango setup shared by text measurement and the canvas (internal to the graphics module).
#include <memory>
#include <string_view>

#include <cairo.h>
#include <pango/pangocairo.h>

namespace kt8::gfx {

struct GObjectRelease {
    void operator()(void* object) const { g_object_unref(object); }
};
using PangoContextHandle = std::unique_ptr<PangoContext, GObjectRelease>;
using PangoLayoutHandle = std::unique_ptr<PangoLayout, GObjectRelease>;

// A context in points (72 dpi) with scale-independent metrics. Bound to `cr` when given, so
// glyphs are rasterised for its transform; without one it serves measurement only.
PangoContextHandle makeTextContext(cairo_t* cr);

// One line of text: newlines are shown rather than broken, and a positive width (points)
// ellipsizes the end of a line that does not fit.
PangoLayoutHandle makeSingleLineLayout(PangoContext* context, std::string_view text, std::string_view font,
                                       double width, PangoAlignment alignment);

}  // namespace kt8::gfx
