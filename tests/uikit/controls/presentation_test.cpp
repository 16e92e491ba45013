/*
 * Checks presenting one screen over another and dismissing it again, with `screen` as the window's
 * root and `picker` on top. The presentation shows in the hierarchy at once, while completion
 * blocks wait for the next runPendingWork, so the tests look at the state both before and after
 * that call.
 */
#include "tests/uikit/controls/support.h"

namespace {

using controls_test::CountingScreen;

class Presentation : public controls_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        screen = adopt(CountingScreen::alloc());
        screen->initWithNibName(nil, nil);
        picker = adopt(CountingScreen::alloc());
        picker->initWithNibName(nil, nil);
        window()->setRootViewController(screen.get());
    }
    Ref<CountingScreen> screen, picker;
};

TEST_F(Presentation, PresentingCoversTheWindowAndCompletesOnTheNextTurn) {
    // A counter, not a flag, so that a block run twice is noticed too.
    int completions = 0;
    screen->presentViewController(picker.get(), YES, [&] { ++completions; });
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(screen->presentedViewController(), picker.get());
    EXPECT_EQ(picker->view()->superview(), window());
    EXPECT_EQ(picker->view()->frame(), window()->bounds());
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_EQ(completions, 1);
}

TEST_F(Presentation, DismissalCompletesOnlyOnceTheDismissalIsOver) {
    screen->presentViewController(picker.get(), YES, nullptr);
    UIApplication::sharedApplication()->runPendingWork();

    bool ran = false, pickerWasGone = false;
    picker->dismissViewControllerAnimated(YES, [&] {
        ran = true;
        // Evaluated inside the block, to record how things stood at that moment and not after the
        // turn.
        pickerWasGone = !screen->presentedViewController() && !picker->view()->superview();
    });
    EXPECT_FALSE(ran) << "never from inside the dismissal";
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(pickerWasGone);
}

TEST_F(Presentation, TheCompletionKeepsTheDismissedScreenAlive) {
    screen->presentViewController(picker.get(), YES, nullptr);
    // Deliberately not an owning pointer. The fixture's reference is dropped before the block
    // runs, so reading `loads` there works only if the dismissal holds the screen until its
    // completion.
    CountingScreen* weakPicker = picker.get();
    // Starts at −1 to tell a block that never ran from a screen whose view was never loaded.
    int loadsSeen = -1;
    screen->dismissViewControllerAnimated(YES, [&] { loadsSeen = weakPicker->loads; });
    picker.reset();
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_EQ(loadsSeen, 1);
}

}  // namespace
