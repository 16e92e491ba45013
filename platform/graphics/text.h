#pragma once
// Text on the drawing layer, set with pango. A font is a pango description string such as
// "Sans 17" or "DejaVu Sans Bold 12"; its size is in points, the canvas's own unit, and lines
// are laid out identically at every device scale (unhinted metrics, unrounded positions), so a
// measurement made here matches what a canvas draws on any device.
#include <string>
#include <string_view>
#include <vector>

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

struct TextLine {
    std::string text;  // without the newline that may end it
    Rect frame;        // its logical box in the block; the top line starts at 0
};

// Text set as a block of lines no wider than `width` points: broken at every newline, between
// words, and inside a word only where the word alone is wider than a line.
struct WrappedText {
    std::vector<TextLine> lines;
    double height = 0;
    Rect end;  // the place after the last character, where typing goes on: a box of no width
};

WrappedText wrapText(std::string_view text, std::string_view font, double width);

}  // namespace kt8::gfx
