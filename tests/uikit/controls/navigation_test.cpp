/*
 * Drives navigation controllers, their bars and their bar button items. A test changes a
 * controller or an item, lets runPendingWork carry out what was put off, then reads the bar's
 * labels, buttons and frames, or asks renderIfNeeded whether a new frame is due. SettingsLikeApp
 * supplies a complete app with tabs, while rootedNavigation puts a single screen into a
 * controller. The last test works without a window, to see what a bar does after its controller
 * has gone.
 */
#include "platform/graphics/bitmap.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/uikit/controls/support.h"

namespace {

using controls_test::BarScreen;
using controls_test::CountingScreen;
using controls_test::SettingsLikeApp;

class BarButtonTitles : public ::testing::TestWithParam<const char*> {};

TEST_P(BarButtonTitles, ReadBackExactlyAsSet) {
    const Ref<UIBarButtonItem> item = adopt(UIBarButtonItem::alloc()->initWithTitle("TurnOn"_ns, 0, nullptr, nullptr));
    NSString* title = NSString::stringWithUTF8String(GetParam());
    item->setTitle(title);
    // The getter must hand back the very object that was set; the next line checks its text as
    // well.
    EXPECT_EQ(item->title(), title);
    EXPECT_EQ(item->title()->string(), GetParam());
}

// The empty title, the outer spaces and the non-ASCII brackets must come back untouched. There is
// no name generator because such titles are not valid test names, so these cases are numbered.
INSTANTIATE_TEST_SUITE_P(Titles, BarButtonTitles, ::testing::Values("TurnOff", "TurnOn", "", " Save ", "保存「设置」"));

class Navigation : public controls_test::WindowTest {
protected:
    // A navigation controller as the window's root, its screen's view built.
    Ref<UINavigationController> rootedNavigation(UIViewController* screen, BOOL translucent) {
        Ref<UINavigationController> navigation =
            adopt(UINavigationController::alloc()->initWithRootViewController(screen));
        // Set before the controller becomes the root, so that the first layout already uses the
        // wanted kind of bar.
        navigation->navigationBar()->setTranslucent(translucent);
        window()->setRootViewController(navigation.get());
        UIApplication::sharedApplication()->runPendingWork();
        return navigation;
    }
};

TEST_F(Navigation, TheBarShowsTheTopScreensTitleNotTheControllers) {
    SettingsLikeApp app(window());
    UIApplication::sharedApplication()->runPendingWork();
    UINavigationBar* bar = app.colourNavigation->navigationBar();
    ASSERT_NE(bar->titleLabel()->text(), nullptr);
    EXPECT_EQ(bar->titleLabel()->text()->string(), "Keytint 8");
    // The controller's own title differs from its screen's, so a bar that showed the wrong one
    // would fail the check above.
    EXPECT_EQ(app.colourNavigation->title()->string(), "Use Color");
    EXPECT_EQ(app.colourNavigation->topViewController(), app.colour.get());
    EXPECT_EQ(app.colourNavigation->viewControllers().size(), 1u);
}

TEST_F(Navigation, BarButtonsAreControlsLabelledWithTheirItemsTitles) {
    SettingsLikeApp app(window());
    UIApplication::sharedApplication()->runPendingWork();
    UINavigationBar* bar = app.colourNavigation->navigationBar();
    ASSERT_NE(bar->leftButton(), nullptr);
    ASSERT_NE(bar->rightButton(), nullptr);
    EXPECT_EQ(bar->leftButton()->accessibilityLabel()->string(), "TurnOn");
    EXPECT_EQ(bar->rightButton()->accessibilityLabel()->string(), "Save");
    // Left button, title and right button must stand in that order with a gap between neighbours.
    EXPECT_LT(CGRectGetMaxX(bar->leftButton()->frame()), bar->titleLabel()->frame().origin.x);
    EXPECT_GT(bar->rightButton()->frame().origin.x, CGRectGetMaxX(bar->titleLabel()->frame()));
}

TEST_F(Navigation, TappingABarButtonSendsItsItemsActionWithTheItem) {
    SettingsLikeApp app(window());
    UIApplication::sharedApplication()->runPendingWork();
    tap(findLabelled(window(), "Save"));
    ASSERT_EQ(app.colour->savedBy.size(), 1u);
    // The sender is the item the app created, not the bar's control that received the touch.
    EXPECT_EQ(app.colour->savedBy[0], app.colour->navigationItem()->rightBarButtonItem());
}

TEST_F(Navigation, AChangedButtonTitleShowsAtTheNextFrame) {
    SettingsLikeApp app(window());
    UIApplication* application = UIApplication::sharedApplication();
    application->runPendingWork();
    // The forced frame uses up whatever the set-up left to draw; only then does an unforced call
    // tell whether something has changed.
    ASSERT_TRUE(application->renderIfNeeded(true));
    ASSERT_FALSE(application->renderIfNeeded()) << "nothing changed, so no new frame";

    // The action of this button changes its own item's title, and the item, the control in the bar
    // and the request for a frame all have to follow.
    tap(findLabelled(window(), "TurnOn"));
    EXPECT_EQ(app.colour->navigationItem()->leftBarButtonItem()->title()->string(), "TurnOff");
    EXPECT_EQ(app.colourNavigation->navigationBar()->leftButton()->accessibilityLabel()->string(), "TurnOff");
    EXPECT_TRUE(application->renderIfNeeded());

    // A change made outside any touch still asks for a frame, and the bar shows it in that frame.
    app.colour->navigationItem()->leftBarButtonItem()->setTitle("TurnOn"_ns);
    // There is no runPendingWork in between, so renderIfNeeded has to bring the bar up to date by
    // itself.
    EXPECT_TRUE(application->renderIfNeeded());
    EXPECT_EQ(app.colourNavigation->navigationBar()->leftButton()->accessibilityLabel()->string(), "TurnOn");
}

// The bar looks at its items again at every layout pass; a pass that finds them as they were
// must not ask for a frame, or an app at rest would draw for ever.
TEST_F(Navigation, ABarWithAMissingButtonSettles) {
    const Ref<CountingScreen> screen = adopt(CountingScreen::alloc()->init());
    screen->setTitle("Notes"_ns);
    const Ref<UINavigationController> navigation = rootedNavigation(screen.get(), NO);
    // Only the right item is set, which leaves the left place empty. The Ref made here ends with
    // the statement, so the navigation item has to hold the button item from then on.
    screen->navigationItem()->setRightBarButtonItem(
        adopt(UIBarButtonItem::alloc()->initWithTitle("Done"_ns, UIBarButtonItemStyleDone, nullptr, nullptr)).get());
    UIApplication* application = UIApplication::sharedApplication();
    application->runPendingWork();
    ASSERT_TRUE(application->renderIfNeeded(true));
    // Several turns, because a layout pass that asks for another one would show up only on a later
    // turn.
    for (int turn = 0; turn < 3; ++turn) {
        application->runPendingWork();
        EXPECT_FALSE(application->renderIfNeeded()) << "turn " << turn;
    }
}

TEST_F(Navigation, ADisabledItemIsNotTappable) {
    SettingsLikeApp app(window());
    app.colour->navigationItem()->rightBarButtonItem()->setEnabled(NO);
    UIApplication::sharedApplication()->runPendingWork();
    UINavigationButton* save = app.colourNavigation->navigationBar()->rightButton();
    // The bar's control takes over the enabled state of its item, and the tap on it must then
    // leave savedBy empty.
    EXPECT_FALSE(save->isEnabled());
    tap(save);
    EXPECT_TRUE(app.colour->savedBy.empty());
}

struct TranslucencyCase {
    const char* name;
    BOOL translucent;
    CGRect expected;
    friend void PrintTo(const TranslucencyCase& tested, std::ostream* out) { *out << tested.name; }
};

// Takes the parameter through WithParamInterface because Navigation is already a test fixture;
// TestWithParam would add a second ::testing::Test base.
class NavigationContent : public Navigation, public ::testing::WithParamInterface<TranslucencyCase> {};

// A translucent bar floats over the screen's view; an opaque one keeps the status bar and
// itself (20 + 44 points) clear of it.
TEST_P(NavigationContent, ScreenViewFrameDependsOnTheBar) {
    const Ref<CountingScreen> screen = adopt(CountingScreen::alloc());
    screen->initWithNibName(nil, nil);
    const Ref<UINavigationController> navigation = rootedNavigation(screen.get(), GetParam().translucent);
    EXPECT_EQ(screen->view()->frame(), GetParam().expected);
    // The bar's own frame is the same in both cases: it starts below the 20 points of status bar
    // and is 44 high.
    EXPECT_EQ(navigation->navigationBar()->frame(), CGRectMake(0, 20, 320, 44));
}

// The window is 320 by 568 points. Under an opaque bar the view starts at 20 + 44 = 64 and keeps
// 568 − 64 = 504 points of height.
INSTANTIATE_TEST_SUITE_P(Bars, NavigationContent,
                         ::testing::Values(TranslucencyCase{"Translucent", YES, CGRectMake(0, 0, 320, 568)},
                                           TranslucencyCase{"Opaque", NO, CGRectMake(0, 64, 320, 504)}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Navigation, TurningTheBarOpaqueLaterMovesTheScreenDown) {
    const Ref<CountingScreen> screen = adopt(CountingScreen::alloc());
    screen->initWithNibName(nil, nil);
    const Ref<UINavigationController> navigation = rootedNavigation(screen.get(), YES);
    // The first layout has already placed the view at the top, so this change has to cause a new
    // layout by itself, moving it from 0 to 64.
    navigation->navigationBar()->setTranslucent(NO);
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_EQ(screen->view()->frame().origin.y, 64);
}

TEST_F(Navigation, PushShowsABackButtonThatPops) {
    const Ref<CountingScreen> first = adopt(CountingScreen::alloc()), second = adopt(CountingScreen::alloc());
    first->initWithNibName(nil, nil);
    second->initWithNibName(nil, nil);
    first->setTitle("First"_ns);
    second->setTitle("Second"_ns);
    const Ref<UINavigationController> navigation = rootedNavigation(first.get(), NO);

    // The push asks for animation, yet one runPendingWork is enough for the checks below; the test
    // waits for no animation time.
    navigation->pushViewController(second.get(), YES);
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_EQ(navigation->topViewController(), second.get());
    EXPECT_EQ(navigation->navigationBar()->titleLabel()->text()->string(), "Second");
    EXPECT_TRUE(second->view()->isDescendantOfView(navigation->view()));
    // A covered screen's view leaves the hierarchy, and does not just lie hidden beneath the new
    // one.
    EXPECT_FALSE(first->view()->superview());

    // The back button carries the title of the screen it leads to, which is how it is found here.
    tap(findLabelled(window(), "First"));
    EXPECT_EQ(navigation->topViewController(), first.get());
    EXPECT_EQ(navigation->navigationBar()->titleLabel()->text()->string(), "First");
    EXPECT_FALSE(second->view()->superview());
    // Popping also ends the parent link, beyond taking the view away.
    EXPECT_EQ(second->parentViewController(), nullptr);
    EXPECT_EQ(navigation->popViewControllerAnimated(YES), nullptr) << "the root stays";
}

TEST_F(Navigation, ScreensFindTheirNearestContainers) {
    SettingsLikeApp app(window());
    EXPECT_EQ(app.colour->navigationController(), app.colourNavigation.get());
    EXPECT_EQ(app.image->tabBarController(), app.tabs.get());
    // A container does not answer for itself: the lookup considers only what encloses it.
    EXPECT_EQ(app.colourNavigation->navigationController(), nullptr);
    EXPECT_EQ(app.tabs->tabBarController(), nullptr);
}

TEST(NavigationBarOwnership, ABarOutlivingItsControllerForgetsIt) {
    // Declared outside the block so that the bar survives it. No window is involved, so the
    // controller and both screens go when the block's Refs do.
    Ref<UINavigationBar> bar;
    {
        const Ref<CountingScreen> first = adopt(CountingScreen::alloc()), second = adopt(CountingScreen::alloc());
        first->initWithNibName(nil, nil);
        second->initWithNibName(nil, nil);
        const Ref<UINavigationController> navigation =
            adopt(UINavigationController::alloc()->initWithRootViewController(first.get()));
        navigation->pushViewController(second.get(), NO);
        bar = navigation->navigationBar();
        ASSERT_EQ(bar->delegate(), navigation.get());
    }
    EXPECT_EQ(bar->delegate(), nullptr);
    // With no delegate left to ask, the bar pops by itself, from the two items it had after the
    // push to one.
    bar->goBack();
    EXPECT_EQ(bar->items().size(), 1u);
}

}  // namespace
