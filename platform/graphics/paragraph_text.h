#pragma once
// Text kept as its paragraphs, each with its own wrapped lines and height and its top in the
// block, so that an edit lays out again only the paragraphs it touches and a drawing visits only
// the lines it shows. Pango breaks the lines of a paragraph without looking at its neighbours,
// so the lines are those of the whole text set at once (wrapText), to the last unit of position.
// Paragraphs end where pango ends them: at "\n", "\r\n", "\r" or U+2029.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/text.h"

namespace kt8::gfx {

// A place between two characters: a paragraph, and a byte offset in its text.
struct TextPosition {
    std::size_t paragraph = 0;
    std::size_t offset = 0;
    friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// What an edit did: where the text it put in ends, the caret there, and the band of the block
// whose looks changed (empty when top == bottom). When the paragraphs below moved, the band
// reaches the bottom of the longer of the old and the new text.
struct TextEdit {
    TextPosition end;
    Rect caret;
    double top = 0;
    double bottom = 0;
};

class ParagraphText {
public:
    // Empty text: one empty paragraph, not yet laid out.
    ParagraphText();

    // Sets the whole text, in one layout; a new font or width comes this way too.
    void reset(std::string_view text, std::string_view font, double width);
    // Replaces what lies between two places with `with` (made valid UTF-8), laying out again the
    // paragraphs it touches and moving the tops of those below.
    TextEdit replace(TextPosition from, TextPosition to, std::string_view with);

    // The whole text, paragraphs joined by their delimiters.
    std::string text() const;
    bool empty() const { return paragraphs_.size() == 1 && paragraphs_.front().text.empty(); }
    double height() const { return tops_.back() + paragraphs_.back().height; }

    TextPosition end() const { return {paragraphs_.size() - 1, paragraphs_.back().text.size()}; }
    // The place one character before; a paragraph's start steps back over the delimiter before it.
    TextPosition positionBefore(TextPosition position) const;
    // The place one character after; a paragraph's end steps over its delimiter.
    TextPosition positionAfter(TextPosition position) const;
    // The place nearest to a point of the block: above the text its first line, below it its last,
    // beside a line that line's start or end. Lays out the paragraph the point is in.
    TextPosition positionNearest(Point at) const;
    // Between a place and its byte offset in text(); an offset inside a character or a delimiter
    // stands for the place before it, and one past the end for the end.
    std::size_t offsetOf(TextPosition position) const;
    TextPosition positionAt(std::size_t offset) const;
    // Up to `characters` characters just before `position`, each paragraph break as "\n": what
    // lies before a caret, read without joining the whole text.
    std::string textBefore(TextPosition position, std::size_t characters) const;
    // Where the caret at `position` goes in the block: a box of no width. Lays its paragraph out.
    Rect caretRect(TextPosition position) const;

    // Every line, frames in the block and starts in text().
    std::vector<TextLine> lines() const;
    // The lines that reach into the block's band from `top` to `bottom`, and one more on either
    // side for ink that strays past its line; each with the top of its paragraph in the block.
    void forEachLineNear(double top, double bottom,
                         const std::function<void(const TextLine& line, double paragraphTop)>& visit) const;

private:
    struct Paragraph {
        std::string text;             // valid UTF-8 without its delimiter
        std::string delimiter;        // what ends it; nothing for the last
        std::vector<TextLine> lines;  // frames from the paragraph's top, starts in its text
        double height = 0;
    };

    struct LaidRun {
        std::vector<Paragraph> paragraphs;
        TextPosition caret;  // its paragraph counted from the run's first
        Rect caretRect;      // its top from the run's top
    };

    // A place with its paragraph in range and its offset at a character's start.
    TextPosition clamped(TextPosition position) const;
    // Sets a run of whole paragraphs (valid UTF-8) and finds the caret before byte `caret` of it.
    // A run that does not end the text ends with its last paragraph's delimiter.
    LaidRun layOut(std::string_view run, bool endsText, std::size_t caret) const;
    void updateTopsFrom(std::size_t paragraph);

    std::vector<Paragraph> paragraphs_;
    std::vector<double> tops_;  // each paragraph's top in the block: the heights above it, summed
    std::string font_;
    double width_ = 0;
};

}  // namespace kt8::gfx
