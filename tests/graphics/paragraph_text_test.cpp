// Text kept as paragraphs: after any edit its lines, height and caret are those of the whole text
// set at once, and the band an edit names holds every line that changed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/graphics/paragraph_text.h"

namespace kt8::gfx {
namespace {

// The paragraphs and the reference wrapText call must share this font and width, since the checks
// compare positions exactly and any difference in setting would fail them.
constexpr const char* kFont = "Sans 17";
constexpr double kWidth = 304;

// Six paragraphs, three times over, each ended by a newline: a blank one, two that hold multi-byte
// characters or none but a single long word, and longer ones that wrap. With the unterminated last
// line that makes 19 paragraphs, so edits near the start have many paragraphs below them to move.
std::string prose() {
    const char* paragraphs[] = {
        "Bought bread, milk and the good olive oil on the way home; the shop by the station has closed for winter.",
        "",
        "Call Anna about Saturday. She wanted to know whether the train leaves at nine or at half past, and "
        "whether we need to book seats for the whole party or only for the children.",
        "Ideas for the garden: move the roses to the south wall, a bench under the pear tree, and something "
        "blue along the path. Ask at the nursery what survives a wet spring.",
        "\xC3\x89t\xC3\xA9 \xE2\x82\xAC"
        "12 \xE2\x80\x94 caf\xC3\xA9 cr\xC3\xA8me",
        "Supercalifragilisticexpialidociouslylongwordthatcannotfitonasinglelineofanotewhateveryoudo",
    };
    std::string text;
    for (int round = 0; round < 3; ++round)
        for (const char* paragraph : paragraphs) text += std::string(paragraph) + "\n";
    return text + "The end";
}

// Positions are compared with exact equality, not within a tolerance, so heights added up
// paragraph by paragraph must come to the very same doubles as the whole text gives.
void expectSameLines(const std::vector<TextLine>& actual, const std::vector<TextLine>& expected,
                     const std::string& step) {
    // The sizes must agree before the loop indexes both lists. A failure here leaves only this
    // helper, and the caller carries on.
    ASSERT_EQ(actual.size(), expected.size()) << step;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(step + ", line " + std::to_string(i));
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].start, expected[i].start);
        EXPECT_EQ(actual[i].frame.x, expected[i].frame.x);
        EXPECT_EQ(actual[i].frame.y, expected[i].frame.y);
        EXPECT_EQ(actual[i].frame.width, expected[i].frame.width);
        EXPECT_EQ(actual[i].frame.height, expected[i].frame.height);
    }
}

// Every line the whole text set at once has, to the last unit of position.
void expectLikeTheWholeText(const ParagraphText& paragraphs, const std::string& step) {
    // The reference is set from the paragraphs' own text, so this checks layout only; that the
    // text itself is right has to be checked separately, as edit() does first.
    const WrappedText whole = wrapText(paragraphs.text(), kFont, kWidth);
    expectSameLines(paragraphs.lines(), whole.lines, step);
    EXPECT_EQ(paragraphs.height(), whole.height) << step;
}

// The start is left out on purpose: typing one letter shifts the start of every later line, yet
// those lines look the same and need not lie in the band.
bool sameLine(const TextLine& a, const TextLine& b) {
    return a.text == b.text && a.frame.x == b.frame.x && a.frame.y == b.frame.y && a.frame.width == b.frame.width &&
           a.frame.height == b.frame.height;
}

// A line of `lines` that `others` has not, at the same place, lies inside the edit's band.
void expectChangesInBand(const std::vector<TextLine>& lines, const std::vector<TextLine>& others, const TextEdit& edit,
                         const std::string& step) {
    // Only a band that is too small fails. One that also takes in unchanged lines passes, because
    // a line found at the same place in both lists is skipped.
    for (const TextLine& line : lines) {
        bool kept = false;
        for (const TextLine& other : others) kept = kept || sameLine(line, other);
        if (kept) continue;
        EXPECT_LE(edit.top, line.frame.y) << step << ": " << line.text;
        EXPECT_GE(edit.bottom, line.frame.y + line.frame.height) << step << ": " << line.text;
    }
}

// Replaces bytes [from, to) of the text (valid UTF-8), as a plain string would, and checks the
// paragraphs against the whole text set at once.
void edit(ParagraphText& paragraphs, std::string& expected, std::size_t from, std::size_t to, const std::string& with,
          const std::string& step) {
    // The old lines must be taken before replace() runs, as the band is later checked against
    // lines that the edit removes.
    const std::vector<TextLine> before = paragraphs.lines();
    // Both offsets refer to the text before the edit. They must not fall inside a character or a
    // delimiter: positionAt would move them back, and the plain string below would then be cut
    // somewhere else.
    const TextEdit done = paragraphs.replace(paragraphs.positionAt(from), paragraphs.positionAt(to), with);
    expected.replace(from, to - from, with);
    ASSERT_EQ(paragraphs.text(), expected) << step;
    expectLikeTheWholeText(paragraphs, step);
    // The caret goes after what was typed; inside a delimiter ("\r" typed before "\n"), before it.
    const std::size_t end = paragraphs.offsetOf(done.end);
    // For "\r" typed at 2 in "ab\ncd", from + with.size() is 3, between "\r" and "\n" of the new
    // delimiter. positionAt moves that back, so both sides give 2.
    EXPECT_EQ(end, paragraphs.offsetOf(paragraphs.positionAt(from + with.size()))) << step;
    const Rect caret = wrapText(expected, kFont, kWidth, end).caret;
    EXPECT_EQ(done.caret.x, caret.x) << step;
    EXPECT_EQ(done.caret.y, caret.y) << step;
    EXPECT_EQ(done.caret.height, caret.height) << step;
    const std::vector<TextLine> after = paragraphs.lines();
    // Both directions are needed: a line that vanished has to be inside the band as much as a line
    // that appeared, or its old picture would stay on screen.
    expectChangesInBand(before, after, done, step + " (lines gone)");
    expectChangesInBand(after, before, done, step + " (lines come)");
}

TEST(ParagraphText, SetsEveryTextAsTheWholeTextAtOnce) {
    // Covers the empty text, a blank paragraph, a delimiter at the very end, each kind of
    // delimiter (the three bytes are U+2029), and a run of 300 letters with no space to break at.
    const std::string texts[] = {
        "",
        "one",
        "one\n\nthree\n",
        "a\r\nb\rc\xE2\x80\xA9"
        "d\r",
        std::string(300, 'w'),
        prose(),
    };
    for (const std::string& text : texts) {
        ParagraphText paragraphs;
        paragraphs.reset(text, kFont, kWidth);
        EXPECT_EQ(paragraphs.text(), text);
        expectLikeTheWholeText(paragraphs, "set " + text.substr(0, 20));
    }
}

TEST(ParagraphText, HoldsTextThatIsNotUTF8AsItsRepair) {
    ParagraphText paragraphs;
    paragraphs.reset("ab\xFF\ncd\x80", kFont, kWidth);
    EXPECT_EQ(paragraphs.text(), validUTF8("ab\xFF\ncd\x80"));
    paragraphs.replace(paragraphs.end(), paragraphs.end(), "\xC3");
    // The typed byte is repaired by itself before it joins the text, so the expected text is two
    // repairs put together. edit() can't be used here, because its plain string would keep the raw
    // byte.
    EXPECT_EQ(paragraphs.text(), validUTF8("ab\xFF\ncd\x80") + validUTF8("\xC3"));
    expectLikeTheWholeText(paragraphs, "typed a broken character");
}

TEST(ParagraphText, EditsThatSplitAndJoinParagraphsLeaveTheLinesOfTheWholeText) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t from, to;
        std::string with;
    };
    const std::string text = prose();
    const std::size_t middle = text.find("whether we need");
    // The byte before this is the newline that ends the blank paragraph, so the joining case
    // deletes just that byte and the blank paragraph merges into this one.
    const std::size_t secondParagraph = text.find("Call Anna");
    const Case cases[] = {
        {"a letter in the middle of a paragraph", text, middle, middle, "x"},
        {"a letter at the end", text, text.size(), text.size(), "s"},
        {"a new line in the middle", text, middle, middle, "\n"},
        {"several paragraphs at once", text, middle, middle, "one\n\ntwo\nthree "},
        {"a delete that joins two paragraphs", text, secondParagraph - 1, secondParagraph, ""},
        {"a delete across paragraphs", text, middle - 150, middle + 10, ""},
        {"a whole line's worth of words, so the paragraph grows", text, middle, middle,
         "and bring the picnic blanket, the big one "},
        {"a new line after a carriage return makes one delimiter", "ab\rcd", 3, 3, "\n"},
        {"a carriage return before a new line makes one delimiter", "ab\ncd", 2, 2, "\r"},
        {"the delimiter of the last paragraph but one", "ab\r\ncd", 2, 4, ""},
        {"everything", text, 0, text.size(), ""},
        {"into the empty text", "", 0, 0, "first\nsecond"},
    };
    // Each case starts from a fresh ParagraphText, so one that fails doesn't disturb the next.
    for (const Case& c : cases) {
        ParagraphText paragraphs;
        paragraphs.reset(c.text, kFont, kWidth);
        std::string expected = c.text;
        edit(paragraphs, expected, c.from, c.to, c.with, c.what);
    }
}

TEST(ParagraphText, AnyRunOfTypingAndDeletingLeavesTheLinesOfTheWholeText) {
    ParagraphText paragraphs;
    std::string expected = prose();
    paragraphs.reset(expected, kFont, kWidth);
    // The seed is fixed and the engine's sequence is set by the standard, so a failing step number
    // can be reproduced.
    std::mt19937 random(8);
    const std::string typed[] = {"a", " ", "\n", "word ", "\xC3\xA9", "\n\n"};
    for (int step = 0; step < 80; ++step) {
        // The extra one lets the end of the text be chosen. A random offset may land inside "é",
        // so the next line turns the position back into an offset that edit() can accept.
        const TextPosition at = paragraphs.positionAt(random() % (expected.size() + 1));
        const std::size_t offset = paragraphs.offsetOf(at);
        if (random() % 3 == 0) {
            // At the start of the text the position before is the same one, so this becomes a
            // delete of nothing, which must also leave everything in order.
            const std::size_t before = paragraphs.offsetOf(paragraphs.positionBefore(at));
            edit(paragraphs, expected, before, offset, "", "delete " + std::to_string(step));
        } else {
            edit(paragraphs, expected, offset, offset, typed[random() % std::size(typed)],
                 "type " + std::to_string(step));
        }
        // Later steps build on the text this one left, so after a fatal failure they would only
        // repeat it.
        if (HasFatalFailure()) return;
    }
}

TEST(ParagraphText, PlacesAndOffsetsMapBothWays) {
    ParagraphText paragraphs;
    // By bytes: h is 0, é is 1 and 2, "\r\n" is 3 and 4, x is 5, the last newline is 6, and the
    // size is 7. The positions below count bytes within a paragraph.
    const std::string text = "h\xC3\xA9\r\nx\n";
    paragraphs.reset(text, kFont, kWidth);
    // The two offsets past the end check that positionAt stops at the end of the text.
    for (std::size_t offset = 0; offset <= text.size() + 2; ++offset) {
        const TextPosition at = paragraphs.positionAt(offset);
        const std::size_t back = paragraphs.offsetOf(at);
        EXPECT_LE(back, std::min(offset, text.size())) << offset;
        EXPECT_EQ(paragraphs.positionAt(back), at) << offset;
    }
    EXPECT_EQ(paragraphs.positionAt(2), (TextPosition{0, 1})) << "inside é: its start";
    EXPECT_EQ(paragraphs.positionAt(4), (TextPosition{0, 3})) << "inside the delimiter: before it";
    EXPECT_EQ(paragraphs.positionAt(5), (TextPosition{1, 0}));
    // The newline at the end opens a third, empty paragraph.
    EXPECT_EQ(paragraphs.end(), (TextPosition{2, 0}));
    EXPECT_EQ(paragraphs.positionBefore({1, 0}), (TextPosition{0, 3})) << "one step over \\r\\n";
    EXPECT_EQ(paragraphs.positionBefore({0, 3}), (TextPosition{0, 1})) << "one step over é";
    EXPECT_EQ(paragraphs.positionBefore({0, 0}), (TextPosition{0, 0}));
    EXPECT_EQ(paragraphs.positionBefore({99, 99}), (TextPosition{1, 1})) << "a place past the text is its end";
    // Both places are out of range and in reverse order. They become the end of the text and the
    // end of the first paragraph, so bytes 3 to 7 are replaced by "!".
    paragraphs.replace({99, 99}, {0, 99}, "!");
    EXPECT_EQ(paragraphs.text(), "h\xC3\xA9!");
}

// What lies before a place, read a few characters back: whole characters, and any paragraph
// break as one "\n".
TEST(ParagraphText, TheTextBeforeAPlaceIsWholeCharactersWithBreaksAsNewLines) {
    ParagraphText paragraphs;
    paragraphs.reset("h\xC3\xA9\r\nx\ny", kFont, kWidth);
    struct Case {
        TextPosition at;
        std::size_t characters;
        const char* before;
    };
    const Case cases[] = {
        {{0, 0}, 2, ""},           {{0, 3}, 1, "\xC3\xA9"},    {{0, 3}, 5, "h\xC3\xA9"},
        {{1, 0}, 2, "\xC3\xA9\n"}, {{1, 1}, 3, "\xC3\xA9\nx"}, {{2, 1}, 3, "x\ny"},
        {{2, 1}, 0, ""},           {{99, 99}, 1, "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.paragraph << ":" << c.at.offset << " back " << c.characters);
        EXPECT_EQ(paragraphs.textBefore(c.at, c.characters), c.before);
    }
}

TEST(ParagraphText, VisitsTheLinesInABandAndOneOnEitherSide) {
    ParagraphText paragraphs;
    paragraphs.reset(prose(), kFont, kWidth);
    const std::vector<TextLine> lines = paragraphs.lines();
    // The bands below index lines up to 15, so a shorter text must stop the test here.
    ASSERT_GT(lines.size(), 20u);
    struct Band {
        double top, bottom;
        std::size_t first, last;  // the lines visited
    };
    const Band bands[] = {
        {lines[10].frame.y + 1, lines[14].frame.y + 1, 9, 15},
        {lines[10].frame.y, lines[10].frame.y + lines[10].frame.height, 9, 11},
        {-50, 1, 0, 1},
        {lines.back().frame.y + 1, lines.back().frame.y + 500, lines.size() - 2, lines.size() - 1},
    };
    for (const Band& band : bands) {
        std::vector<TextLine> visited;
        paragraphs.forEachLineNear(band.top, band.bottom, [&](const TextLine& line, double paragraphTop) {
            visited.push_back(line);
            // The visitor gets a line placed within its paragraph, so the paragraph's top is added
            // before comparing with lines(), which are placed in the whole text.
            visited.back().frame.y += paragraphTop;
        });
        ASSERT_EQ(visited.size(), band.last - band.first + 1) << band.top;
        for (std::size_t i = 0; i < visited.size(); ++i) {
            EXPECT_EQ(visited[i].text, lines[band.first + i].text) << band.top;
            EXPECT_EQ(visited[i].frame.y, lines[band.first + i].frame.y) << band.top;
        }
    }
}

}  // namespace
}  // namespace kt8::gfx
