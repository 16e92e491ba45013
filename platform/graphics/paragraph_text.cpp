#include "platform/graphics/paragraph_text.h"

#include <algorithm>
#include <utility>

#include <pango/pango.h>

namespace kt8::gfx {

namespace {

// A line as it stands in the block, to tell which lines an edit changed.
struct PlacedLine {
    // Borrowed from a paragraph's lines, so the paragraphs must stay where they are while this is
    // in use.
    const TextLine* line;
    double y;
    // Compares the y in the block rather than frame.y, which is relative to the paragraph and may
    // match for lines in different places.
    bool operator==(const PlacedLine& other) const {
        const Rect& a = line->frame;
        const Rect& b = other.line->frame;
        return line->text == other.line->text && y == other.y && a.x == b.x && a.width == b.width &&
               a.height == b.height;
    }
    double bottom() const { return y + line->frame.height; }
};

}  // namespace

// There is one empty paragraph from the start, as clamped subtracts one from the count and relies
// on it never being zero.
ParagraphText::ParagraphText() : paragraphs_(1), tops_(1, 0.0) {}

// `caret` is a byte offset into `run`, or SIZE_MAX for none. When the run does not end the text,
// the caret must come before its final delimiter's end, or no paragraph would hold it. With
// `endsText`, "a\n" gives "a" and an empty paragraph; without it, only "a", since the paragraph
// that follows is already stored.
ParagraphText::LaidRun ParagraphText::layOut(std::string_view run, bool endsText, std::size_t caret) const {
    LaidRun laid;
    std::size_t start = 0;
    double top = 0;
    bool done = false;
    while (!done) {
        gint delimiterAt = 0;
        gint next = 0;
        pango_find_paragraph_boundary(run.data() + start, static_cast<gint>(run.size() - start), &delimiterAt, &next);
        const auto textEnd = start + static_cast<std::size_t>(delimiterAt);
        const auto nextStart = start + static_cast<std::size_t>(next);
        // Pango gives the same index twice when it meets no delimiter before the end of the run.
        done = delimiterAt == next;
        // A caret inside a two-byte delimiter stands for the place before it; the last paragraph
        // holds the place at its end.
        const bool holdsCaret = caret >= start && (caret < nextStart || (done && caret == nextStart));
        Paragraph paragraph;
        paragraph.text = run.substr(start, textEnd - start);
        paragraph.delimiter = run.substr(textEnd, nextStart - textEnd);
        WrappedText wrapped = wrapText(paragraph.text, font_, width_, holdsCaret ? caret - start : SIZE_MAX);
        if (holdsCaret) {
            laid.caret = {laid.paragraphs.size(), std::min(caret - start, paragraph.text.size())};
            laid.caretRect = wrapped.caret;
            // The wrap measures from the paragraph's own top; this makes it relative to the run's
            // top, and replace adds the rest.
            laid.caretRect.y += top;
        }
        paragraph.lines = std::move(wrapped.lines);
        paragraph.height = wrapped.height;
        top += paragraph.height;
        laid.paragraphs.push_back(std::move(paragraph));
        start = nextStart;
        // Only the text's own end has an empty paragraph after a final delimiter.
        if (start == run.size() && !endsText) done = true;
    }
    return laid;
}

// Entry 0 is never written, and the entry before `paragraph` must already be right. Heights 20, 40
// and 20 give tops 0, 20 and 60.
void ParagraphText::updateTopsFrom(std::size_t paragraph) {
    tops_.resize(paragraphs_.size());
    for (std::size_t p = std::max<std::size_t>(paragraph, 1); p < paragraphs_.size(); ++p)
        tops_[p] = tops_[p - 1] + paragraphs_[p - 1].height;
}

void ParagraphText::reset(std::string_view text, std::string_view font, double width) {
    font_ = std::string(font);
    width_ = width;
    paragraphs_ = layOut(validUTF8(text), true, SIZE_MAX).paragraphs;
    tops_.assign(1, 0.0);
    updateTopsFrom(0);
}

// A paragraph index past the end becomes the last paragraph but keeps its offset: with two
// paragraphs, {9, 2} is treated as {1, 2}, not as the end of the text.
TextPosition ParagraphText::clamped(TextPosition position) const {
    const std::size_t p = std::min(position.paragraph, paragraphs_.size() - 1);
    return {p, characterStart(paragraphs_[p].text, position.offset)};
}

// The ends may come in either order. Replacing {0, 1} to {1, 1} of "ab\ncd" with "X" builds the
// run "aXd" with the caret at 2, and two paragraphs become one.
TextEdit ParagraphText::replace(TextPosition from, TextPosition to, std::string_view with) {
    from = clamped(from);
    to = clamped(to);
    if (std::pair(to.paragraph, to.offset) < std::pair(from.paragraph, from.offset)) std::swap(from, to);
    std::size_t first = from.paragraph;
    const std::size_t last = to.paragraph;
    std::string run;
    // A "\r" and a "\n" that come to meet are one delimiter: the paragraph the "\r" ends goes too.
    if (first > 0 && paragraphs_[first - 1].delimiter == "\r") {
        --first;
        run = paragraphs_[first].text + paragraphs_[first].delimiter;
    }
    run.append(paragraphs_[from.paragraph].text, 0, from.offset);
    run += validUTF8(with);
    const std::size_t caret = run.size();
    run.append(paragraphs_[last].text, to.offset);
    // With its delimiter in the run, a "\r" at the end of the new text joins a "\n" here, and a
    // run inside the text keeps the caret before its end.
    run += paragraphs_[last].delimiter;

    const double oldHeight = height();
    // Moved out rather than dropped, because the comparison below points into the old lines. Their
    // tops are copied too, as updateTopsFrom overwrites them.
    std::vector<Paragraph> old(std::make_move_iterator(paragraphs_.begin() + std::ptrdiff_t(first)),
                               std::make_move_iterator(paragraphs_.begin() + std::ptrdiff_t(last) + 1));
    const std::vector<double> oldTops(tops_.begin() + std::ptrdiff_t(first), tops_.begin() + std::ptrdiff_t(last) + 1);
    LaidRun laid = layOut(run, last + 1 == paragraphs_.size(), caret);
    const std::size_t laidCount = laid.paragraphs.size();
    // The counts are compared first, so the heights are read only when both sides have equally
    // many paragraphs.
    const bool moved = laidCount != old.size() ||
                       !std::equal(old.begin(), old.end(), laid.paragraphs.begin(),
                                   [](const Paragraph& a, const Paragraph& b) { return a.height == b.height; });
    paragraphs_.erase(paragraphs_.begin() + std::ptrdiff_t(first), paragraphs_.begin() + std::ptrdiff_t(last) + 1);
    paragraphs_.insert(paragraphs_.begin() + std::ptrdiff_t(first), std::make_move_iterator(laid.paragraphs.begin()),
                       std::make_move_iterator(laid.paragraphs.end()));
    if (moved) updateTopsFrom(first);

    TextEdit edit;
    edit.end = {first + laid.caret.paragraph, laid.caret.offset};
    edit.caret = laid.caretRect;
    edit.caret.y += tops_[first];

    // The band: from the first line that differs, to the last that differs when nothing moved,
    // else to the bottom of the longer text.
    std::vector<PlacedLine> before;
    std::vector<PlacedLine> after;
    for (std::size_t p = 0; p < old.size(); ++p)
        for (const TextLine& line : old[p].lines) before.push_back({&line, oldTops[p] + line.frame.y});
    // Gathered after the splice, since the pointers must be to the lines in their final place.
    for (std::size_t p = first; p < first + laidCount; ++p)
        for (const TextLine& line : paragraphs_[p].lines) after.push_back({&line, tops_[p] + line.frame.y});
    const auto [firstBefore, firstAfter] = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    const double oldBottom = oldTops.back() + old.back().height;
    const double newBottom = tops_[first + laidCount - 1] + paragraphs_[first + laidCount - 1].height;
    // A side with no differing line counts from its bottom. If both sides match throughout, top
    // and bottom come out equal and the band is empty.
    edit.top = std::min(firstBefore == before.end() ? oldBottom : firstBefore->y,
                        firstAfter == after.end() ? newBottom : firstAfter->y);
    if (moved) {
        // Paragraphs below the edit are in neither list yet have shifted. When the block shrinks
        // from 100 to 80, the band still reaches 100 and covers the strip left behind.
        edit.bottom = std::max(oldHeight, height());
        return edit;
    }
    const auto [lastBefore, lastAfter] = std::mismatch(before.rbegin(), before.rend(), after.rbegin(), after.rend());
    edit.bottom = edit.top;
    if (lastBefore != before.rend()) edit.bottom = std::max(edit.bottom, lastBefore->bottom());
    if (lastAfter != after.rend()) edit.bottom = std::max(edit.bottom, lastAfter->bottom());
    return edit;
}

std::string ParagraphText::text() const {
    std::string joined;
    for (const Paragraph& paragraph : paragraphs_) joined += paragraph.text + paragraph.delimiter;
    return joined;
}

// A whole delimiter is one step, even "\r\n": from the start of a paragraph this goes to the end
// of the previous one's text. The very start stays put.
TextPosition ParagraphText::positionBefore(TextPosition position) const {
    position = clamped(position);
    if (position.offset > 0)
        return {position.paragraph, previousCharacterStart(paragraphs_[position.paragraph].text, position.offset)};
    if (position.paragraph == 0) return position;
    return {position.paragraph - 1, paragraphs_[position.paragraph - 1].text.size()};
}

std::string ParagraphText::textBefore(TextPosition position, std::size_t characters) const {
    position = clamped(position);
    std::string before;
    for (std::size_t read = 0; read < characters; ++read) {
        const TextPosition previous = positionBefore(position);
        if (previous == position) break;
        const std::string_view piece = previous.paragraph == position.paragraph
                                           ? std::string_view(paragraphs_[position.paragraph].text)
                                                 .substr(previous.offset, position.offset - previous.offset)
                                           : std::string_view("\n");
        before.insert(0, piece);
        position = previous;
    }
    return before;
}

TextPosition ParagraphText::positionAfter(TextPosition position) const {
    position = clamped(position);
    const std::string& text = paragraphs_[position.paragraph].text;
    if (position.offset < text.size()) return {position.paragraph, nextCharacterStart(text, position.offset)};
    if (position.paragraph + 1 == paragraphs_.size()) return position;
    return {position.paragraph + 1, 0};
}

TextPosition ParagraphText::positionNearest(Point at) const {
    const auto below = std::upper_bound(tops_.begin(), tops_.end(), at.y);
    const std::size_t p = below == tops_.begin() ? 0 : std::size_t(below - tops_.begin()) - 1;
    return {p, offsetNearest(paragraphs_[p].text, font_, width_, {at.x, at.y - tops_[p]})};
}

// Counts bytes as text() joins them, delimiters included: in "ab\r\ncd", {1, 1} is 1 + 2 + 2 = 5.
std::size_t ParagraphText::offsetOf(TextPosition position) const {
    position = clamped(position);
    std::size_t offset = position.offset;
    for (std::size_t p = 0; p < position.paragraph; ++p)
        offset += paragraphs_[p].text.size() + paragraphs_[p].delimiter.size();
    return offset;
}

TextPosition ParagraphText::positionAt(std::size_t offset) const {
    for (std::size_t p = 0; p < paragraphs_.size(); ++p) {
        const Paragraph& paragraph = paragraphs_[p];
        if (offset <= paragraph.text.size()) return {p, characterStart(paragraph.text, offset)};
        const std::size_t whole = paragraph.text.size() + paragraph.delimiter.size();
        // Reached only inside a delimiter of several bytes: offset 3 in "ab\r\ncd" gives {0, 2},
        // while 4 goes on to {1, 0}.
        if (offset < whole) return {p, paragraph.text.size()};
        offset -= whole;
    }
    return end();
}

// Stored lines carry no caret place, so each call wraps the paragraph again.
Rect ParagraphText::caretRect(TextPosition position) const {
    position = clamped(position);
    Rect caret = wrapText(paragraphs_[position.paragraph].text, font_, width_, position.offset).caret;
    caret.y += tops_[position.paragraph];
    return caret;
}

std::vector<TextLine> ParagraphText::lines() const {
    std::vector<TextLine> all;
    std::size_t start = 0;
    for (std::size_t p = 0; p < paragraphs_.size(); ++p) {
        // Copied, so that the shifts below leave the stored line relative to its paragraph.
        for (TextLine line : paragraphs_[p].lines) {
            line.frame.y += tops_[p];
            line.start += start;
            all.push_back(std::move(line));
        }
        start += paragraphs_[p].text.size() + paragraphs_[p].delimiter.size();
    }
    return all;
}

void ParagraphText::forEachLineNear(double top, double bottom,
                                    const std::function<void(const TextLine& line, double paragraphTop)>& visit) const {
    // From the paragraph before the one at the band's top, so that the line above is at hand.
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), top);
    std::size_t p = after == tops_.begin() ? 0 : std::size_t(after - tops_.begin()) - 1;
    if (p > 0) --p;
    const TextLine* above = nullptr;
    double aboveTop = 0;
    for (; p < paragraphs_.size(); ++p) {
        for (const TextLine& line : paragraphs_[p].lines) {
            const double y = tops_[p] + line.frame.y;
            if (y + line.frame.height <= top) {
                above = &line;
                // Kept with the line, which may belong to an earlier paragraph than the one being
                // visited when it is handed out.
                aboveTop = tops_[p];
                continue;
            }
            if (above) visit(*above, aboveTop);
            above = nullptr;
            visit(line, tops_[p]);
            if (y >= bottom) return;
        }
    }
    // The band lies below all the text, so the last line is still waiting.
    if (above) visit(*above, aboveTop);
}

}  // namespace kt8::gfx
