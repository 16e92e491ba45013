#pragma once
// Text on the drawing layer, set with pango. A font is a pango description string such as
// "Sans 17" or "DejaVu Sans Bold 12"; its size is in points, the canvas's own unit, and lines
// are laid out identically at every device scale (unhinted metrics, unrounded positions), so a
// measurement made here matches what a canvas draws on any device.
#include <string>
#include <string_view>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace kt8::gfx {

enum class TextAlignment { Left, Center, Right };

struct TextStyle {
    std::string font = "Sans 17";
    Color color;
    TextAlignment alignment = TextAlignment::Left;
};

// The logical size of the text set as one line, in points.
Size measureText(std::string_view text, std::string_view font);

} // namespace kt8::gfx
