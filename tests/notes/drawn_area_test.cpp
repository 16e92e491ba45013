// What Notes draws: only what changed, to the same pixels as drawing the whole screen, and
// nothing at all while nobody touches it.
#include <gtest/gtest.h>

#include <optional>

#include "platform/graphics/damage.h"
#include "platform/graphics/text.h"
#include "tests/notes/NotesFixture.h"
#include "tests/support/FrameCheck.h"

namespace kt8::test {
namespace {

using DrawnArea = NotesTest;

TEST_F(DrawnArea, EveryStepOfTypingDrawsWhatDrawingTheWholeScreenWould) {
    FrameCheck frames;
    frames.check("launch");
    for (const char* line :
         {"tap \"note text\"", "type \"Hello\"", "tap \"shift\"", "type \" World, 42!\"", "type \"#+=\"", "type \"a\"",
          "tap \"delete\"", "type \"\\n\"", "scroll -30", "tap \"Done\""}) {
        ASSERT_EQ(play(line), "") << line;
        frames.check(line);
    }
    ASSERT_EQ(play("tap \"note text\""), "");
    UIApplication::sharedApplication()->setInterfaceOrientation(UIInterfaceOrientationLandscapeRight);
    settle();
    frames.check("turn");
    ASSERT_EQ(play("type \"turned\""), "");
    frames.check("typing turned");
}

TEST_F(DrawnArea, AnAppAtRestDrawsNothing) {
    ASSERT_EQ(play("tap \"note text\""), "");
    UIApplication* app = UIApplication::sharedApplication();
    std::optional<gfx::Bitmap> frame;
    ASSERT_TRUE(app->renderIfNeeded(frame));
    for (int turn = 0; turn < 3; ++turn) {
        app->runPendingWork();
        EXPECT_FALSE(app->renderIfNeeded(frame)) << "turn " << turn;
    }
}

// A key in a long note costs no more screen than in a short one: the line it changed, not the
// note. (Where a sentence or line starts, a letter would recaption every key, as it turns shift
// off.)
TEST_F(DrawnArea, AKeyDrawsLittleOfTheScreen) {
    const std::string text = longNote(20000);
    struct Case {
        const char* what;
        std::string text;
        std::size_t caret;
    };
    const Case cases[] = {
        {"a note of one word", "note", SIZE_MAX},
        {"at the end of a long note's last line", text, text.size() - 1},
        {"in the middle of a long note", text, text.find("the colour", text.size() / 2)},
    };
    ASSERT_EQ(play("tap \"note text\""), "");
    UIApplication* app = UIApplication::sharedApplication();
    for (const Case& c : cases) {
        note()->setText(NSString::stringWithUTF8String(c.text));
        note()->setCaretOffset(c.caret);
        std::optional<gfx::Bitmap> frame;
        ASSERT_TRUE(app->renderIfNeeded(frame)) << c.what;
        ASSERT_EQ(play("type \"k\""), "") << c.what;
        gfx::Damage drawn(0, 0);
        ASSERT_TRUE(app->renderIfNeeded(frame, &drawn)) << c.what;
        const auto screen = static_cast<std::size_t>(frame->width()) * static_cast<std::size_t>(frame->height());
        EXPECT_LT(drawn.area() * 10, screen) << c.what << ": the key and the text it typed, not the screen";
    }
}

// Typing into a long note, in its middle and at its end, with new lines and deletes that join
// paragraphs: each step draws what drawing the whole screen would, and the note's lines stay
// those of its whole text set at once.
TEST_F(DrawnArea, TypingIntoALongNoteDrawsWhatDrawingTheWholeScreenWould) {
    FrameCheck frames;
    ASSERT_EQ(play("tap \"note text\""), "");
    const std::string text = longNote(10000);
    note()->setText(NSString::stringWithUTF8String(text));
    frames.check("a long note");
    struct Step {
        const char* what;
        std::optional<std::size_t> caret;  // where the caret goes first, if anywhere
        const char* script;
    };
    const Step steps[] = {
        {"the caret to the middle", text.find("the blue", text.size() / 2), ""},
        {"typing in the middle", std::nullopt, "type \"red \""},
        {"a new line in the middle", std::nullopt, "type \"\\n\""},
        {"a delete that joins the paragraphs again", std::nullopt, "tap \"delete\""},
        {"typing until the line wraps anew", std::nullopt, "type \"and green and yellow and \""},
        {"deletes", std::nullopt, "tap \"delete\"\ntap \"delete\""},
        {"the caret before a paragraph", text.find("To do", text.size() / 2), ""},
        {"a delete that joins it to the one above", std::nullopt, "tap \"delete\""},
        {"the caret to the end", SIZE_MAX, ""},
        {"new lines at the end", std::nullopt, "type \"\\n\\nP.S.\""},
        {"a delete at the end", std::nullopt, "tap \"delete\""},
        {"scrolled up", std::nullopt, "scroll -200"},
        {"typing scrolls back to the caret", std::nullopt, "type \"x\""},
    };
    for (const Step& step : steps) {
        if (step.caret) note()->setCaretOffset(*step.caret);
        if (*step.script) {
            ASSERT_EQ(play(step.script), "") << step.what;
        }
        frames.check(step.what);
    }
    const std::vector<gfx::TextLine> lines = note()->lines();
    const gfx::WrappedText whole =
        gfx::wrapText(note()->text()->string(), note()->font(), double(note()->bounds().size.width) - 16);
    ASSERT_EQ(lines.size(), whole.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, whole.lines[i].text) << i;
        EXPECT_EQ(lines[i].frame.y, whole.lines[i].frame.y) << i;
    }
}

}  // namespace
}  // namespace kt8::test
