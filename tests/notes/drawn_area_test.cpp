// What Notes draws: only what changed, to the same pixels as drawing the whole screen, and
// nothing at all while nobody touches it.
#include <gtest/gtest.h>

#include "platform/graphics/damage.h"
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

TEST_F(DrawnArea, AKeyDrawsLittleOfTheScreen) {
    ASSERT_EQ(play("tap \"note text\""), "");
    UIApplication* app = UIApplication::sharedApplication();
    std::optional<gfx::Bitmap> frame;
    ASSERT_TRUE(app->renderIfNeeded(frame));
    ASSERT_EQ(play("type \"k\""), "");
    gfx::Damage drawn(0, 0);
    ASSERT_TRUE(app->renderIfNeeded(frame, &drawn));
    const auto screen = static_cast<std::size_t>(frame->width()) * static_cast<std::size_t>(frame->height());
    EXPECT_LT(drawn.area() * 10, screen) << "the key and the text it typed, not the screen";
}

}  // namespace
}  // namespace kt8::test
