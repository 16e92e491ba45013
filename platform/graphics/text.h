#pragma once
// Text on the drawing layer, set with pango. A font is a pango description string such as
// "Sans 17" or "DejaVu Sans Bold 12"; its size is in points, the canvas's own unit, and lines
// are laid out identically at every device scale (unhinted metrics, unrounded positions), so a
// measurement made here matches what a canvas draws on any device.
#include <cstddef>
#include <cstdint>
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
    std::string text;       // without the newline that may end it
    Rect frame;             // its logical box in the block; the top line starts at 0
    std::size_t start = 0;  // where its text begins in the text set, in bytes
};

// Text set as a block of lines no wider than `width` points: broken at every newline, between
// words, and inside a word only where the word alone is wider than a line. Text that is not
// valid UTF-8 is set as its repair (validUTF8), and the lines' starts count in the repair.
struct WrappedText {
    std::vector<TextLine> lines;
    double height = 0;
    Rect caret;  // where the caret before the byte asked for goes: a box of no width
};

// `caret` is a byte offset in the text; one past the end, or inside a character, stands for the
// end or that character's start.
WrappedText wrapText(std::string_view text, std::string_view font, double width, std::size_t caret = SIZE_MAX);

// The character boundary nearest to `at` in the text wrapped as wrapText wraps it, as a byte offset:
// a point above or below the lines takes the first or the last line, one beside a line that line's
// start or end. The end of a line that wraps is before the space or character it wraps at, since
// the offset after it stands for the start of the next line.
std::size_t offsetNearest(std::string_view text, std::string_view font, double width, Point at);

// The text itself when it is valid UTF-8; otherwise each bad byte becomes U+FFFD.
std::string validUTF8(std::string_view text);

// Where the character starts that `offset` falls in (a byte offset in valid UTF-8, at most its
// size), and where the one before it starts (0 at the start).
std::size_t characterStart(std::string_view text, std::size_t offset);
std::size_t previousCharacterStart(std::string_view text, std::size_t offset);
// Where the character after the one `offset` falls in starts (the text's size at its end).
std::size_t nextCharacterStart(std::string_view text, std::size_t offset);

}  // namespace kt8::gfx
