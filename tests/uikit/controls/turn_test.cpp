// A turn of the settings-like app on a phone and a pad: the window, the tab bar controller, the
// navigation bars and the screens' views take the turned screen's frames, also a tab first
// shown after the turn, and come back exactly when it turns back.
#include "platform/uikit/UIScreen.h"
#include "tests/uikit/controls/support.h"

namespace {

using controls_test::SettingsLikeApp;

constexpr NSUInteger kFlexibleSize = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

struct Frames {
    CGRect tabBar, colourBar, colourView, imageBar, imageView;
};

struct Device {
    const char* name;
    kt8::ScreenTraits traits;
    Frames portrait, landscape;
    friend void PrintTo(const Device& device, std::ostream* out) { *out << device.name; }
};

class Turn : public controls_test::WindowTest, public ::testing::WithParamInterface<Device> {
protected:
    void SetUp() override {
        kt8::configureScreen(GetParam().traits);
        WindowTest::SetUp();
    }
    void TearDown() override {
        turn(UIInterfaceOrientationPortrait);
        WindowTest::TearDown();
        kt8::configureScreen(kt8::ScreenTraits{});
    }
    static void turn(UIInterfaceOrientation orientation) {
        UIApplication::sharedApplication()->setInterfaceOrientation(orientation);
        UIApplication::sharedApplication()->runPendingWork();
    }
    void show(const char* tab) {
        tap(findLabelled(window(), tab));
        UIApplication::sharedApplication()->runPendingWork();
    }
    static void expectColourTab(const SettingsLikeApp& app, const Frames& frames) {
        EXPECT_EQ(app.tabs->tabBar()->frame(), frames.tabBar);
        EXPECT_EQ(app.colourNavigation->navigationBar()->frame(), frames.colourBar);
        EXPECT_EQ(app.colour->view()->frame(), frames.colourView);
    }
    static void expectImageTab(const SettingsLikeApp& app, const Frames& frames) {
        EXPECT_EQ(app.tabs->tabBar()->frame(), frames.tabBar);
        EXPECT_EQ(app.imageNavigation->navigationBar()->frame(), frames.imageBar);
        EXPECT_EQ(app.image->view()->frame(), frames.imageView);
    }
};

// A child that follows its parent's size fills the turned screen's view; a child with a fixed
// frame and no mask keeps it, even where it now runs past the tab bar.
TEST_P(Turn, TheShownScreenTakesTheTurnedFramesAndItsChildrenFollowTheirMasks) {
    SettingsLikeApp app(window());
    UIApplication::sharedApplication()->runPendingWork();
    UIView* colourView = app.colour->view();
    const Ref<UIView> filling = adopt(UIView::alloc()->initWithFrame(colourView->bounds()));
    filling->setAutoresizingMask(kFlexibleSize);
    colourView->addSubview(filling.get());
    const CGRect fixedFrame = CGRectMake(0, 130, colourView->bounds().size.width, 270);
    const Ref<UIView> fixed = adopt(UIView::alloc()->initWithFrame(fixedFrame));
    colourView->addSubview(fixed.get());

    turn(UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(window()->frame(), UIScreen::mainScreen()->bounds());
    expectColourTab(app, GetParam().landscape);
    EXPECT_EQ(filling->frame(), colourView->bounds());
    EXPECT_EQ(fixed->frame(), fixedFrame);

    turn(UIInterfaceOrientationPortrait);
    expectColourTab(app, GetParam().portrait);
    EXPECT_EQ(filling->frame(), colourView->bounds());
}

// The hidden tab is laid out for the screen as it stands when it is shown, whether it was
// built before the turn or first built after it.
TEST_P(Turn, AHiddenTabIsLaidOutForTheTurnedScreenWhenShown) {
    for (const bool builtBeforeTheTurn : {false, true}) {
        SCOPED_TRACE(builtBeforeTheTurn ? "built before the turn" : "built after the turn");
        SettingsLikeApp app(window());
        UIApplication::sharedApplication()->runPendingWork();
        if (builtBeforeTheTurn) {
            show("Use Image");
            show("Use Color");
        }
        turn(UIInterfaceOrientationLandscapeLeft);
        show("Use Image");
        expectImageTab(app, GetParam().landscape);

        turn(UIInterfaceOrientationPortrait);
        expectImageTab(app, GetParam().portrait);
        show("Use Color");
        expectColourTab(app, GetParam().portrait);
    }
}

// The phone's bars below the status bar are 32 points tall when turned, 44 upright; the pad's
// are 44 either way. The tab bar keeps 49 points; the opaque colour bar pushes its screen down,
// the translucent image bar floats over its screen.
INSTANTIATE_TEST_SUITE_P(
    Devices, Turn,
    ::testing::Values(Device{"Phone",
                             {CGSizeMake(320, 568), 2, 0, 20},
                             {CGRectMake(0, 519, 320, 49), CGRectMake(0, 20, 320, 44), CGRectMake(0, 64, 320, 455),
                              CGRectMake(0, 20, 320, 44), CGRectMake(0, 0, 320, 519)},
                             {CGRectMake(0, 271, 568, 49), CGRectMake(0, 20, 568, 32), CGRectMake(0, 52, 568, 219),
                              CGRectMake(0, 20, 568, 32), CGRectMake(0, 0, 568, 271)}},
                      Device{"Pad",
                             {CGSizeMake(768, 1024), 2, 1, 20},
                             {CGRectMake(0, 975, 768, 49), CGRectMake(0, 20, 768, 44), CGRectMake(0, 64, 768, 911),
                              CGRectMake(0, 20, 768, 44), CGRectMake(0, 0, 768, 975)},
                             {CGRectMake(0, 719, 1024, 49), CGRectMake(0, 20, 1024, 44), CGRectMake(0, 64, 1024, 655),
                              CGRectMake(0, 20, 1024, 44), CGRectMake(0, 0, 1024, 719)}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
