/*
 * Breaks a label's text into lines and draws them as a block centred vertically in the bounds.
 * Measuring and drawing both go through linesForWidth, which splits the text at newlines, has
 * wrapParagraph fill each paragraph, and then folds surplus lines into the last allowed one.
 * Nothing is cached: lines are worked out afresh at each call, and the setters only store a value
 * and ask for a redraw.
 */
#include "platform/uikit/UILabel.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitBridge.h"

KT8_OBJC_CLASS_IMPL(UILabel, UIView)

namespace {

// The UTF-8 sequences of a text, one per code point, with the code point.
struct Glyph {
    std::string bytes;
    char32_t code = 0;
};

std::vector<Glyph> splitCodePoints(const std::string& text) {
    std::vector<Glyph> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A stray continuation byte (0x80 to 0xBF) counts as a sequence of one, so the loop moves
        // on even through malformed text.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text takes just the bytes that are left.
        const std::size_t n = std::min(length, text.size() - i);
        // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. E3 81 82 gives 3, then 0xC1, then 0x3042.
        char32_t code = n == 1 ? lead : lead & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back({text.substr(i, n), code});
        i += n;
    }
    return out;
}

// Ideographs, kana, hangul and full-width forms may be broken between any two of them.
bool isWide(char32_t c) { return c >= 0x2E80 && !(c >= 0xD800 && c <= 0xF8FF); }

// Punctuation that must not begin a line.
bool closesPhrase(char32_t c) {
    constexpr char32_t closing[] = {U'、', U'。', U'，', U'．', U'」', U'』', U'）', U'】', U'！', U'？',
                                    U'：', U'；', U',',  U'.',  U')',  U'!',  U'?',  U':',  U';'};
    return std::find(std::begin(closing), std::end(closing), c) != std::end(closing);
}

std::string trimEnd(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

double widthOf(const std::string& text, const std::string& font) { return kt8::gfx::measureText(text, font).width; }

// Greedy filling: a line ends at its last break opportunity that fits, or mid-word when a single
// word is wider than the line.
void wrapParagraph(const std::string& paragraph, const std::string& font, double width,
                   std::vector<std::string>& lines) {
    const std::vector<Glyph> glyphs = splitCodePoints(paragraph);
    std::size_t start = 0;
    while (start < glyphs.size()) {
        while (start < glyphs.size() && glyphs[start].code == U' ') ++start;
        if (start == glyphs.size()) break;
        std::string line;
        // lastBreak equal to start means that no break opportunity has been found on this line
        // yet.
        std::size_t end = start, lastBreak = start;
        for (; end < glyphs.size(); ++end) {
            const std::string candidate = line + glyphs[end].bytes;
            // The first glyph is taken even when it is too wide, or the outer loop would never
            // advance. Trailing spaces are not measured, so a space may hang past the edge.
            if (end > start && widthOf(trimEnd(candidate), font) > width) break;
            line = candidate;
            const char32_t next = end + 1 < glyphs.size() ? glyphs[end + 1].code : 0;
            // A line may end after a space, or on either side of a wide character unless a space
            // follows; that space then stays on the line it ends and is trimmed there.
            const bool breakable =
                glyphs[end].code == U' ' || ((isWide(glyphs[end].code) || isWide(next)) && next != U' ');
            if (breakable && next && !closesPhrase(next)) lastBreak = end + 1;
        }
        // Only a line that overflowed goes back to its last break. With room for five equal
        // characters, "aaa bbb" overflows at index 5, goes back to index 4, keeps "aaa" and starts
        // the next line at "bbb".
        if (end < glyphs.size() && lastBreak > start) end = lastBreak;
        std::string kept;
        for (std::size_t i = start; i < end; ++i) kept += glyphs[i].bytes;
        lines.push_back(trimEnd(kept));
        start = end;
    }
}

}  // namespace

UILabel::UILabel() {
    setUserInteractionEnabled(NO);
    textColor_ = UIColor::blackColor();
}

void UILabel::setText(NSString* text) {
    text_ = text;
    setNeedsDisplay();
}

void UILabel::setFont(std::string font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void UILabel::setTextColor(UIColor* color) {
    textColor_ = color;
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(NSInteger lines) {
    // Negative counts become 0, which means no limit.
    numberOfLines_ = std::max<NSInteger>(0, lines);
    setNeedsDisplay();
}

std::vector<std::string> UILabel::linesForWidth(CGFloat width) const {
    std::vector<std::string> lines;
    if (!text_ || text_->string().empty()) return lines;
    const std::string& text = text_->string();
    // A single line is neither split nor measured here; the width is ignored and newlines stay in
    // the text.
    if (numberOfLines_ == 1) {
        lines.push_back(text);
        return lines;
    }
    // The bound includes text.size(), so a trailing newline yields a last empty line: "a\n" gives
    // "a" and "". The step past the newline then ends the loop.
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t newline = std::min(text.find('\n', begin), text.size());
        const std::string paragraph = text.substr(begin, newline - begin);
        // wrapParagraph adds nothing for an empty paragraph, so the blank line is added here.
        if (paragraph.empty())
            lines.emplace_back();
        else
            wrapParagraph(paragraph, font_, std::max(1.0, double(width)), lines);
        begin = newline + 1;
    }
    if (numberOfLines_ > 0 && lines.size() > std::size_t(numberOfLines_)) {
        // The last shown line carries on into the rest, so the canvas ends it in an ellipsis.
        std::string rest;
        // With two lines allowed out of five, lines two to five are joined by spaces into the
        // second.
        for (std::size_t i = std::size_t(numberOfLines_) - 1; i < lines.size(); ++i)
            rest += (rest.empty() ? "" : " ") + lines[i];
        lines.resize(std::size_t(numberOfLines_));
        lines.back() = rest;
    }
    return lines;
}

// A capital and a descender stand for the font, so the spacing does not depend on what a line
// contains.
CGFloat UILabel::lineHeight() const { return CGFloat(std::ceil(kt8::gfx::measureText("Ag", font_).height)); }

CGSize UILabel::sizeThatFits(CGSize size) const {
    // A width of zero or less means unbounded.
    const CGFloat limit = size.width > 0 ? size.width : CGFloat(1e6);
    const std::vector<std::string> lines = linesForWidth(limit);
    double widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, widthOf(line, font_));
    // Rounded up so that the box is not a fraction narrower than its text, but never beyond the
    // limit.
    const CGFloat width = std::min(limit, CGFloat(std::ceil(widest)));
    return CGSizeMake(width, lineHeight() * CGFloat(lines.size()));
}

void UILabel::sizeToFit() {
    const CGRect f = frame();
    // A one-line label may grow to its text's full width; a wrapped one keeps its present width as
    // the limit and may only shrink.
    const CGSize fits = sizeThatFits(CGSizeMake(numberOfLines_ == 1 ? 0 : f.size.width, 0));
    setFrame(CGRectMake(f.origin.x, f.origin.y, fits.width, fits.height));
}

void UILabel::drawContent(kt8::gfx::Canvas& canvas) const {
    UIView::drawContent(canvas);
    const CGRect b = bounds();
    const std::vector<std::string> lines = linesForWidth(b.size.width);
    if (lines.empty()) return;
    const kt8::gfx::TextAlignment alignment = alignment_ == NSTextAlignmentCenter  ? kt8::gfx::TextAlignment::Center
                                              : alignment_ == NSTextAlignmentRight ? kt8::gfx::TextAlignment::Right
                                                                                   : kt8::gfx::TextAlignment::Left;
    const kt8::gfx::TextStyle style{font_, kt8::toGfx(textColor_.get()), alignment};
    const double height = double(lineHeight());
    // The block of lines sits in the middle of the label, as a single line does.
    double y = double(b.origin.y) + (double(b.size.height) - height * double(lines.size())) / 2;
    // Each line gets the full width of the label, within which the style aligns it. Two lines of
    // 20 in a label 100 high start at 30 and 50.
    for (const std::string& line : lines) {
        canvas.drawText(line, style, {double(b.origin.x), y, double(b.size.width), height});
        y += height;
    }
}
