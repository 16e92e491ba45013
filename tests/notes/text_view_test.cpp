// The note's text view: editing at the end, wrapping, the caret, and being the first responder.
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/text.h"
#include "platform/uikit/UIScreen.h"
#include "tests/notes/NotesFixture.h"

namespace kt8::test {
namespace {

using TextView = NotesTest;

// The width the line's ink takes: the spaces a line ends in may hang past the edge.
double inkWidth(const gfx::TextLine& line, const std::string& font) {
    // Wrapped lines keep the spaces they end in, so these come off a copy before measuring. A line
    // of nothing but spaces has no ink and ends up empty.
    std::string text = line.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return gfx::measureText(text, font).width;
}

// "é" takes two bytes and "€" three, yet each goes with one delete. Cutting a single byte would
// leave broken UTF-8. A null string inserts nothing, and as the whole text it clears the view.
TEST_F(TextView, TypingGoesOnAtTheEndAndDeletingTakesWholeCharacters) {
    UITextView* text = note();
    EXPECT_EQ(text->text()->string(), "");
    EXPECT_FALSE(text->hasText());
    text->deleteBackward();
    EXPECT_EQ(text->text()->string(), "") << "nothing to delete is no fault";

    text->insertText("h\xC3\xA9"_ns);     // "hé"
    text->insertText("\xE2\x82\xAC"_ns);  // "€"
    text->insertText(nullptr);
    EXPECT_EQ(text->text()->string(), "h\xC3\xA9\xE2\x82\xAC");
    EXPECT_TRUE(text->hasText());
    text->deleteBackward();
    EXPECT_EQ(text->text()->string(), "h\xC3\xA9");
    text->deleteBackward();
    EXPECT_EQ(text->text()->string(), "h");

    text->setText("replaced"_ns);
    EXPECT_EQ(text->text()->string(), "replaced");
    text->setText(nullptr);
    EXPECT_EQ(text->text()->string(), "");
}

// Offsets count bytes, not characters: "one\ntwö" is 3 + 1 + 4 = 8. The caret moves on by the
// bytes inserted and back by those deleted.
TEST_F(TextView, TypingGoesInAtTheCaretAndDeletingBeforeAParagraphJoinsItToTheOneAbove) {
    UITextView* text = note();
    text->setText("one\ntw\xC3\xB6"_ns);  // "one\ntwö"
    EXPECT_EQ(text->caretOffset(), 8u) << "setting the text puts the caret at its end";
    text->setCaretOffset(3);
    text->insertText("!"_ns);
    EXPECT_EQ(text->text()->string(), "one!\ntw\xC3\xB6");
    EXPECT_EQ(text->caretOffset(), 4u);
    text->insertText("\nand"_ns);
    EXPECT_EQ(text->text()->string(), "one!\nand\ntw\xC3\xB6");
    EXPECT_EQ(text->lines().size(), 3u);
    // Line frames are measured from inside the view's margin of 8 points, the caret from the
    // view's own top, so the margin comes off first.
    EXPECT_NEAR(double(text->caretRect().origin.y) - 8, text->lines()[1].frame.y, 1e-3) << "the caret went down a line";

    // The new line sits at 8, so deleting from 9 takes it, joins the two paragraphs and leaves the
    // caret at 8, between "and" and "twö".
    text->setCaretOffset(9);  // the start of "twö"
    text->deleteBackward();
    EXPECT_EQ(text->text()->string(), "one!\nandtw\xC3\xB6");
    EXPECT_EQ(text->lines().size(), 2u);
    EXPECT_EQ(text->caretOffset(), 8u);
    // In "one!\nandtwö" the "ö" fills bytes 10 and 11. A caret at 11 would split it, so it moves
    // back to 10.
    text->setCaretOffset(11);  // inside "ö": its start
    EXPECT_EQ(text->caretOffset(), 10u);
    text->setCaretOffset(0);
    text->deleteBackward();
    EXPECT_EQ(text->text()->string(), "one!\nandtw\xC3\xB6") << "nothing before the start";
    // An offset past the end is brought back to the end, so the next delete takes the "ö".
    text->setCaretOffset(SIZE_MAX);
    text->deleteBackward();
    EXPECT_EQ(text->text()->string(), "one!\nandtw");
}

TEST_F(TextView, WrapsBetweenWordsAtItsWidthAndBreaksAtNewLines) {
    UITextView* text = note();
    text->setText("The quick brown fox jumps over the lazy dog and keeps running far beyond the edge"_ns);
    // The view keeps 8 points free on each side, so lines have 16 less than its width. The half
    // point allowed below covers rounding in measuring.
    const double width = double(text->bounds().size.width) - 16;
    const std::vector<gfx::TextLine> lines = text->lines();
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const gfx::TextLine& line : lines) {
        EXPECT_LE(inkWidth(line, text->font()), width + 0.5) << line.text;
        // The last line is known by its address within this vector. It ends with the text rather
        // than at a wrap, so it need not end in a space.
        if (&line != &lines.back()) {
            EXPECT_EQ(line.text.back(), ' ') << "a line ends between words: " << line.text;
        }
        joined += line.text;
    }
    EXPECT_EQ(joined, text->text()->string()) << "the lines hold the whole text";

    // New lines are not part of any line's text, and each begins another line even if it is empty:
    // "one", "", "three" and "" make four.
    text->setText("one\n\nthree\n"_ns);
    ASSERT_EQ(text->lines().size(), 4u);
    EXPECT_EQ(text->lines()[0].text, "one");
    EXPECT_EQ(text->lines()[1].text, "");
    EXPECT_EQ(text->lines()[2].text, "three");
    EXPECT_GT(text->lines()[2].frame.y, text->lines()[1].frame.y);
    // After a final new line the caret starts the empty line below.
    const CGRect caret = text->caretRect();
    EXPECT_EQ(caret.origin.x, 8);
    EXPECT_NEAR(double(caret.origin.y) - 8, text->lines()[3].frame.y, 1e-3);
    EXPECT_GT(caret.size.height, 10);
}

// With no space among the 200 letters there is nowhere to wrap between words, so the lines must be
// cut inside the word to stay within the width.
TEST_F(TextView, AWordLongerThanALineIsBrokenInside) {
    UITextView* text = note();
    text->setText(NSString::stringWithUTF8String(std::string(200, 'w')));
    ASSERT_GT(text->lines().size(), 1u);
    for (const gfx::TextLine& line : text->lines())
        EXPECT_LE(inkWidth(line, text->font()), double(text->bounds().size.width) - 16 + 0.5);
}

TEST_F(TextView, ContentGrowsWithTheTextSoItsEndCanBeScrolledTo) {
    UITextView* text = note();
    const CGFloat shown = text->bounds().size.height;
    EXPECT_LE(text->contentSize().height, shown);
    std::string many;
    for (int i = 0; i < 60; ++i) many += "line\n";
    text->setText(NSString::stringWithUTF8String(many));
    EXPECT_GT(text->contentSize().height, shown);
    // The content ends 8 points, the lower margin, below the caret, which stands on the empty line
    // after the last "line\n".
    EXPECT_NEAR(text->contentSize().height, text->caretRect().origin.y + text->caretRect().size.height + 8, 1);
}

TEST_F(TextView, TappingItMakesItItsWindowsFirstResponderWithACaret) {
    UITextView* text = note();
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_EQ(window()->firstResponder(), nullptr);
    EXPECT_EQ(play("tap \"note text\""), "");
    EXPECT_TRUE(text->isFirstResponder());
    EXPECT_EQ(window()->firstResponder(), text);

    auto frame = UIApplication::sharedApplication()->renderIfNeeded(true);
    ASSERT_TRUE(frame);
    const CGRect caret = text->convertRect(text->caretRect(), nullptr);
    const CGFloat scale = UIScreen::mainScreen()->scale();
    // The caret is placed in points and the frame is made of pixels, so its middle is multiplied
    // by the screen's scale.
    const gfx::RGBA8 ink = frame->pixel(int(CGRectGetMidX(caret) * scale), int(CGRectGetMidY(caret) * scale));
    EXPECT_EQ(ink, (gfx::RGBA8{0, 122, 255, 255})) << "the caret is drawn in the system blue";
}

// A view has to take text and be in a window to become first. When another view takes over, the
// earlier one gives way by itself.
TEST_F(TextView, OnlyOneResponderIsFirstAndOnlyThoseThatTakeTextInAWindow) {
    UITextView* text = note();
    // It can take text but has no window yet; the same call succeeds further down, once the view
    // has been added.
    const Ref<UITextView> other = adopt(UITextView::alloc()->initWithFrame(CGRectMake(0, 0, 100, 40)));
    EXPECT_FALSE(other->becomeFirstResponder()) << "a view in no window";
    window()->addSubview(other.get());
    const Ref<UIView> plain = adopt(UIView::alloc()->initWithFrame(CGRectMake(0, 0, 10, 10)));
    window()->addSubview(plain.get());
    EXPECT_FALSE(plain->becomeFirstResponder());

    ASSERT_TRUE(text->becomeFirstResponder());
    ASSERT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(text->isFirstResponder()) << "the first one resigned";
    EXPECT_EQ(window()->firstResponder(), other.get());
    EXPECT_TRUE(text->resignFirstResponder()) << "resigning when not first is no fault";

    // The view itself lives on, as `other` still holds it; only its place in the window is gone.
    // The window must then have no first responder rather than go back to the earlier one.
    other->removeFromSuperview();
    EXPECT_FALSE(other->isFirstResponder());
    EXPECT_EQ(window()->firstResponder(), nullptr) << "a view that leaves its window takes typing with it";
    plain->removeFromSuperview();
}

}  // namespace
}  // namespace kt8::test
