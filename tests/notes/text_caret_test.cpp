// The text view's caret put in place: by a tap at the nearest character boundary, by the arrow
// keys a character or a line at a time; typing and deleting then act there, and moving it draws
// only its old and new place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/damage.h"
#include "platform/graphics/text.h"
#include "platform/uikit/UIScreen.h"
#include "tests/notes/NotesFixture.h"

namespace kt8::test {
namespace {

using TextCaret = NotesTest;
using Step = UITextView::CaretStep;

// Every character of a monospaced font is as wide as the next: a column is a boundary's place.
constexpr const char* kMonospaced = "DejaVu Sans Mono 17";
constexpr CGFloat kTextMargin = 8;

// A tap at a point of the text block (the view's content, inside its margin) as a script taps.
std::string tapInText(const UITextView* text, double x, double y) {
    // Converting to no view gives window coordinates, which a script's tap takes, and allows for
    // the scroll: with the content moved by 400, a point at 440 is tapped 40 below the view's top.
    const CGPoint at = text->convertPoint(CGPointMake(CGFloat(x) + kTextMargin, CGFloat(y) + kTextMargin), nullptr);
    return "tap " + std::to_string(double(at.x)) + "," + std::to_string(double(at.y));
}

void step(UITextView* text, const std::string& keys) {
    for (const char key : keys)
        text->stepCaret(key == 'L' ? Step::Left : key == 'R' ? Step::Right : key == 'U' ? Step::Up : Step::Down);
}

TEST_F(TextCaret, ATapPutsTheCaretAtTheNearestCharacterBoundary) {
    UITextView* text = note();
    text->setFont(kMonospaced);
    // The literal is cut after \xA9 because the f would otherwise be read as another hex digit of
    // the escape. Offsets count bytes: é takes 5 and 6, so f is at 7 and the line break at 8.
    text->setText(
        NSString::stringWithUTF8String("abc d\xC3\xA9"
                                       "f\n" +
                                       std::string(70, 'x')));
    const auto lines = text->lines();
    ASSERT_EQ(lines.size(), 4u) << "the x's wrap onto three lines";
    const double w = gfx::measureText("x", kMonospaced).width;
    const double h = lines[0].frame.height;
    const double wrapWidth = double(text->bounds().size.width) - 2 * double(kTextMargin);
    struct Case {
        const char* where;
        double x, y;
        std::size_t offset;
    };
    // With x in character widths, 1.8 and 2.2 both round to column 2, and 2.7 to column 3. Column
    // 6, reached from 5.8, is offset 7, as é holds two bytes. Right of a wrapped line the caret
    // stops one short of the next line's start, since that offset belongs to the next line.
    const Case cases[] = {
        {"nearer the start of the first character", 0.3 * w, h / 2, 0},
        {"in the margin left of the text", -5, h / 2, 0},
        {"just before a boundary", 1.8 * w, h / 2, 2},
        {"just after a boundary", 2.2 * w, h / 2, 2},
        {"past the middle of a character", 2.7 * w, h / 2, 3},
        {"before a two-byte character", 5.3 * w, h / 2, 5},
        {"after a two-byte character", 5.8 * w, h / 2, 7},
        {"right of a short line", wrapWidth - 1, h / 2, 8},
        {"above the text", 3.2 * w, -5, 3},
        {"on a line of the next paragraph", 3.3 * w, 1.5 * h, lines[1].start + 3},
        {"right of a line that wraps: before its last character", wrapWidth + 4, 1.5 * h, lines[2].start - 1},
        {"below the text: at its end", 2.4 * w, 6 * h, text->text()->string().size()},
    };
    // The tap that makes the view the first responder puts the caret as well.
    EXPECT_FALSE(text->isFirstResponder());
    ASSERT_EQ(play(tapInText(text, cases[4].x, cases[4].y)), "");
    EXPECT_TRUE(text->isFirstResponder());
    EXPECT_EQ(text->caretOffset(), cases[4].offset);
    for (const Case& c : cases) {
        ASSERT_EQ(play(tapInText(text, c.x, c.y)), "") << c.where;
        EXPECT_EQ(text->caretOffset(), c.offset) << c.where;
    }
}

TEST_F(TextCaret, ATapInAScrolledNoteFindsTheLineUnderTheFinger) {
    UITextView* text = note();
    ASSERT_EQ(play("tap \"note text\""), "");
    text->setText(NSString::stringWithUTF8String(longNote(3000)));
    text->setContentOffset(CGPointMake(0, 400));
    const auto lines = text->lines();
    const auto shown = std::find_if(lines.begin(), lines.end(),
                                    [](const gfx::TextLine& l) { return l.frame.y > 400 + 40 && !l.text.empty(); });
    ASSERT_NE(shown, lines.end());
    // An x of -4 is in the left margin, so the caret must go to the line's start and only the
    // height picks the line.
    ASSERT_EQ(play(tapInText(text, -4, shown->frame.y + shown->frame.height / 2)), "");
    EXPECT_EQ(text->caretOffset(), shown->start);
}

struct StepCase {
    std::size_t startLine, startColumn;
    const char* keys;  // L, R, U and D
    std::size_t line, column;
    const char* why;
};

TEST_F(TextCaret, ArrowsStepACharacterOrALineAndStopAtTheEnds) {
    UITextView* text = note();
    ASSERT_EQ(play("tap \"note text\""), "");
    text->setText("ab\xC3\xA9\ncd"_ns);  // "abé" and "cd"
    // In bytes, a is at 0, b at 1, é at 2 and 3, the line break at 4, c at 5, d at 6 and the end
    // at 7. A step right from 2 passes both bytes of é to 4, and one from 4 crosses the line break
    // to 5.
    const struct {
        std::size_t from;
        const char* keys;
        std::size_t to;
    } characters[] = {
        {0, "L", 0}, {0, "R", 1}, {2, "R", 4}, {4, "R", 5}, {5, "L", 4}, {4, "L", 2}, {7, "R", 7}, {7, "LLL", 4},
    };
    for (const auto& c : characters) {
        text->setCaretOffset(c.from);
        step(text, c.keys);
        EXPECT_EQ(text->caretOffset(), c.to) << c.keys << " from " << c.from;
    }

    text->setFont(kMonospaced);
    text->setText(NSString::stringWithUTF8String(std::string(40, 'x') + "\nyy\n" + std::string(20, 'z')));
    const auto lines = text->lines();
    ASSERT_EQ(lines.size(), 4u) << "forty x's wrap onto two lines";
    // Several cases start at column 10 of this line, which must lie before its end.
    ASSERT_GT(lines[1].text.size(), 10u);
    // An up or down step aims at the column where a run of such steps began: "DD" from column 10
    // stops at 2 in "yy", then goes to 10 among the z's. In "DLD" the L moves from 2 to 1 and
    // makes 1 the new aim.
    const StepCase cases[] = {
        {0, 3, "D", 1, 3, "down to the wrapped part of the line"},
        {1, 3, "U", 0, 3, "and back up"},
        {0, 3, "U", 0, 0, "up from the first line: the start"},
        {3, 6, "D", 3, 20, "down from the last line: the end"},
        {3, 20, "D", 3, 20, "the end stays"},
        {1, 10, "D", 2, 2, "to the end of a shorter line"},
        {1, 10, "DD", 3, 10, "past a shorter line to the place across where the steps began"},
        {1, 10, "DDU", 2, 2, "and back"},
        {1, 10, "DLD", 3, 1, "a step along starts the place across anew"},
        {2, 0, "UD", 2, 0, "up to an empty column and down again"},
    };
    for (const StepCase& c : cases) {
        // Setting the caret must also drop the column remembered from the case before, or a first
        // step up or down would aim there.
        text->setCaretOffset(lines[c.startLine].start + c.startColumn);
        step(text, c.keys);
        EXPECT_EQ(text->caretOffset(), lines[c.line].start + c.column) << c.why;
    }
}

TEST_F(TextCaret, TypingAndDeletingActWhereATapPutTheCaret) {
    UITextView* text = note();
    text->setFont(kMonospaced);
    text->setText("abcd"_ns);
    const double w = gfx::measureText("x", kMonospaced).width;
    // A tap at 2.1 widths puts the caret after "ab". The X leaves it at 3, so the two deletes take
    // X and then b; after the second tap, at the end, the delete takes d.
    ASSERT_EQ(play(tapInText(text, 2.1 * w, 10)), "");
    ASSERT_EQ(play("type \"X\""), "");
    EXPECT_EQ(text->text()->string(), "abXcd");
    tapKey("delete");
    tapKey("delete");
    EXPECT_EQ(text->text()->string(), "acd");
    ASSERT_EQ(play(tapInText(text, 3.1 * w, 10)), "");
    tapKey("delete");
    EXPECT_EQ(text->text()->string(), "ac");
}

// Whether every rectangle a frame drew lies inside one of `boxes` (in points), give or take the
// point the drawing rounds out to.
bool drawnInside(const gfx::Damage& drawn, const std::vector<CGRect>& boxes) {
    // The rectangles are in pixels and the boxes in points: at a scale of 2, a box starting at 10
    // points allows pixels from 18.
    const double scale = double(UIScreen::mainScreen()->scale());
    const auto inside = [&](const gfx::PixelRect& r, CGRect box) {
        return r.x >= (double(box.origin.x) - 1) * scale && r.y >= (double(box.origin.y) - 1) * scale &&
               r.x + r.width <= (double(CGRectGetMaxX(box)) + 1) * scale &&
               r.y + r.height <= (double(CGRectGetMaxY(box)) + 1) * scale;
    };
    // Each rectangle must fit in one box, so a single one stretched over both caret places fails.
    // With no rectangles the answer is true, so the caller has to check that a frame was drawn.
    for (const gfx::PixelRect& r : drawn.rects())
        if (std::none_of(boxes.begin(), boxes.end(), [&](CGRect box) { return inside(r, box); })) return false;
    return true;
}

TEST_F(TextCaret, MovingTheCaretDrawsOnlyItsOldAndNewBox) {
    UITextView* text = note();
    text->setText("a few words\nand a second paragraph"_ns);
    ASSERT_EQ(play("tap \"note text\""), "");
    UIApplication* app = UIApplication::sharedApplication();
    std::optional<gfx::Bitmap> frame;
    // Draws what is pending from the launch and the tap, so that each later frame holds only what
    // its move changed.
    ASSERT_TRUE(app->renderIfNeeded(frame));
    const struct {
        const char* what;
        std::function<void()> move;
    } moves[] = {
        {"a tap inside the text", [&] { ASSERT_EQ(play(tapInText(text, 30, 30)), ""); }},
        {"a step right", [&] { text->stepCaret(Step::Right); }},
        {"a step up", [&] { text->stepCaret(Step::Up); }},
    };
    for (const auto& m : moves) {
        const CGRect before = text->convertRect(text->caretRect(), nullptr);
        const std::size_t offset = text->caretOffset();
        m.move();
        ASSERT_NE(text->caretOffset(), offset) << m.what;
        gfx::Damage drawn(0, 0);
        ASSERT_TRUE(app->renderIfNeeded(frame, &drawn)) << m.what;
        EXPECT_TRUE(drawnInside(drawn, {before, text->convertRect(text->caretRect(), nullptr)})) << m.what;
    }
}

// Stands in for the process's keyboard while it lives, forwarding to it, and keeps what it is told
// of carets moved.
class CaretWatcher final : public KeyboardService {
public:
    // The service in place is remembered before this one replaces it, and the destructor puts it
    // back, so watchers must end in the reverse of the order they began.
    CaretWatcher() : process_(keyboardService()) { setKeyboardService(this); }
    ~CaretWatcher() override { setKeyboardService(process_); }
    CaretWatcher(const CaretWatcher&) = delete;
    CaretWatcher& operator=(const CaretWatcher&) = delete;

    // Begin, end and turn are passed on because a keyboard must really come up for the script's
    // "type" to find its keys.
    void keyInputDidBegin(UIResponder* input) override { KeyboardPresenter::shared().keyInputDidBegin(input); }
    void keyInputDidEnd(UIResponder* input) override { KeyboardPresenter::shared().keyInputDidEnd(input); }
    void interfaceDidTurn(UIInterfaceOrientation orientation) override {
        KeyboardPresenter::shared().interfaceDidTurn(orientation);
    }
    // Recorded but not passed on: while a watcher lives, the keyboard itself does not hear of a
    // moved caret.
    void keyInputCaretDidMove(UIResponder* input) override { moved.push_back(input); }
    std::vector<UIResponder*> moved;

private:
    KeyboardService* process_;
};

TEST_F(TextCaret, TheKeyboardHearsOfACaretPutSomewhereButNotOfTyping) {
    UITextView* text = note();
    text->setText("some words"_ns);
    // Lives to the end of the test body, so the process's keyboard is back in place before
    // TearDown runs.
    CaretWatcher watcher;
    text->stepCaret(Step::Left);
    EXPECT_TRUE(watcher.moved.empty()) << "a view that is not the first responder tells nobody";
    ASSERT_EQ(play(tapInText(text, 20, 10)), "");
    EXPECT_TRUE(watcher.moved.empty()) << "a view becoming the first responder begins with its caret";
    ASSERT_EQ(play(tapInText(text, 50, 10)), "");
    EXPECT_EQ(watcher.moved, std::vector<UIResponder*>{text});
    // The same point again leaves the caret where it is, and the typed k moves it without a
    // report, so the count stays at 1 until the step left.
    ASSERT_EQ(play(tapInText(text, 50, 10)), "");
    ASSERT_EQ(play("type \"k\""), "");
    EXPECT_EQ(watcher.moved.size(), 1u) << "a caret that stayed, and typing, which the keyboard did itself";
    text->stepCaret(Step::Left);
    EXPECT_EQ(watcher.moved.size(), 2u);
}

}  // namespace
}  // namespace kt8::test
