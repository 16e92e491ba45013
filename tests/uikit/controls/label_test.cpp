/*
 * Checks how a label breaks text into lines and how large it asks to be. Line widths are given as
 * sample text measured in the label's own font, so the expected breaks do not depend on the font's
 * exact metrics. The lines come back as strings, which the tests compare directly or join again to
 * show that nothing was lost.
 */
#include <gtest/gtest.h>

#include "platform/graphics/text.h"
#include "platform/uikit/UILabel.h"

namespace {

// Shared by labelWith and widthOf; with two different fonts the measured widths would say nothing
// about where the label breaks.
constexpr const char* kFont = "Sans 13";

// A line count of 0 means no limit.
Ref<UILabel> labelWith(const std::string& text, NSInteger lines) {
    Ref<UILabel> label = adopt(UILabel::alloc());
    label->setFont(kFont);
    label->setText(NSString::stringWithUTF8String(text));
    label->setNumberOfLines(lines);
    return label;
}

// Just wide enough for `sample`.
CGFloat widthOf(const std::string& sample) { return CGFloat(kt8::gfx::measureText(sample, kFont).width + 0.5); }

// Adds no separator, so the result equals the source only if no character was dropped at a break.
// That suits texts without spaces, since a space at a break is left out of both lines.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line;
    return out;
}

struct WrapCase {
    const char* name;
    std::string text;
    // The text whose measured width becomes the line width: "word word" leaves room for two words.
    std::string widthSample;
    std::vector<std::string> expected;
    friend void PrintTo(const WrapCase& tested, std::ostream* out) { *out << tested.name; }
};

class LabelWrapping : public ::testing::TestWithParam<WrapCase> {};

TEST_P(LabelWrapping, SetsTheTextInTheExpectedLines) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(labelWith(c.text, 0)->linesForWidth(widthOf(c.widthSample)), c.expected);
}

// The newline case is given room for all its words, so only the newlines break it, and the blank
// line between them stays as an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelWrapping,
    ::testing::Values(WrapCase{"BetweenWords", "word word word word", "word word", {"word word", "word word"}},
                      WrapCase{"BetweenIdeographs", "一二三四五六", "一二三", {"一二三", "四五六"}},
                      WrapCase{"AtNewlines", "one\n\ntwo", "one two three", {"one", "", "two"}},
                      WrapCase{"FitsOnOneLine", "Save Success", "Save Success", {"Save Success"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Label, SingleLineLabelsNeverWrap) {
    EXPECT_EQ(labelWith("word word word", 1)->linesForWidth(widthOf("word")),
              std::vector<std::string>{"word word word"});
}

TEST(Label, ClosingPunctuationNeverStartsALine) {
    // Greedy filling would put the closing bracket first on the second line.
    const std::string text = "请重新打开应用「设置」";
    // Room for the first ten of the eleven characters, so only the closing bracket is left over.
    const auto lines = labelWith(text, 0)->linesForWidth(widthOf("请重新打开应用「设置"));
    ASSERT_GE(lines.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // line begins with the bracket.
    for (const std::string& line : lines) EXPECT_NE(line.rfind("」", 0), 0u) << line;
    EXPECT_EQ(joined(lines), text);
}

TEST(Label, AWordWiderThanTheLineIsBrokenInside) {
    const auto lines = labelWith("abcdefghijklmnop", 0)->linesForWidth(widthOf("abcde"));
    // Sixteen letters at roughly five to a line; the exact count is left open because letters
    // differ in width.
    ASSERT_GE(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_LE(kt8::gfx::measureText(line, kFont).width, double(widthOf("abcde")));
    EXPECT_EQ(joined(lines), "abcdefghijklmnop");
}

TEST(Label, ALineLimitFoldsTheRestIntoTheLastLine) {
    // The first line takes two words and the other four stay together on the second, although that
    // line is then wider than the width asked for.
    const auto lines = labelWith("word word word word word word", 2)->linesForWidth(widthOf("word word"));
    EXPECT_EQ(lines, (std::vector<std::string>{"word word", "word word word word"}));
}

TEST(Label, FittingSizeGrowsByOneLineHeightPerLine) {
    // At a width of one word the three words need three lines; the height of 0 passed in does not
    // limit the result.
    const Ref<UILabel> one = labelWith("word", 0), three = labelWith("word word word", 0);
    const CGSize oneSize = one->sizeThatFits(CGSizeMake(widthOf("word"), 0));
    const CGSize threeSize = three->sizeThatFits(CGSizeMake(widthOf("word"), 0));
    EXPECT_GT(oneSize.height, 0);
    EXPECT_FLOAT_EQ(float(threeSize.height), float(3 * oneSize.height));
    EXPECT_LE(threeSize.width, widthOf("word"));
}

TEST(Label, NoTextTakesNoSpace) {
    const Ref<UILabel> label = adopt(UILabel::alloc());
    // No text gives no lines at all, not one empty line, and therefore no height.
    EXPECT_TRUE(label->linesForWidth(100).empty());
    EXPECT_EQ(label->sizeThatFits(CGSizeMake(100, 0)).height, 0);
}

}  // namespace
