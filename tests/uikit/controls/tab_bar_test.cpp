/*
 * Checks how a tab bar controller picks, loads and lays out its screens. Nearly all the checks run
 * on a SettingsLikeApp built in the test's own window, with tabs switched either by a tap on a
 * labelled view or by setting the selection in code. Load counts and view ancestry tell whether a
 * screen was built, kept or taken off the window.
 */
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITabBarController.h"
#include "tests/uikit/controls/support.h"

namespace {

using controls_test::SettingsLikeApp;

class TabBar : public controls_test::WindowTest {};

TEST_F(TabBar, TheFirstTabIsShownAtLaunchAndTheSecondBuiltOnlyWhenTapped) {
    SettingsLikeApp app(window());
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_EQ(app.tabs->selectedIndex(), 0u);
    EXPECT_EQ(app.tabs->selectedViewController(), app.colourNavigation.get());
    EXPECT_EQ(app.colour->loads, 1);
    EXPECT_TRUE(app.colour->view()->isDescendantOfView(window()));
    EXPECT_FALSE(app.image->isViewLoaded());

    tap(findLabelled(window(), "Use Image"));
    EXPECT_EQ(app.tabs->selectedIndex(), 1u);
    EXPECT_EQ(app.image->loads, 1);
    EXPECT_TRUE(app.image->view()->isDescendantOfView(window()));
    // The colour screen leaves the window but keeps its view, which is why its load count is still
    // 1 after the later taps.
    EXPECT_FALSE(app.colour->view()->isDescendantOfView(window()));
    // Its navigation controller was titled before the view existed; the screen's own title shows.
    EXPECT_EQ(app.imageNavigation->title()->string(), "Use Color");
    // Two titles are in play: the bar shows the screen's "Keytint 8", while the controller's own
    // title was changed to "Use Color" by viewDidLoad.
    EXPECT_EQ(app.imageNavigation->navigationBar()->titleLabel()->text()->string(), "Keytint 8");

    // Going back and forth once more would raise a count to 2 if a switch rebuilt the view.
    tap(findLabelled(window(), "Use Color"));
    tap(findLabelled(window(), "Use Image"));
    EXPECT_EQ(app.colour->loads, 1);
    EXPECT_EQ(app.image->loads, 1);
}

TEST_F(TabBar, TabsShowTheScreensItemsInOrder) {
    SettingsLikeApp app(window());
    UIApplication::sharedApplication()->runPendingWork();
    UITabBar* bar = app.tabs->tabBar();
    ASSERT_EQ(bar->items().size(), 2u);
    // The tabs are navigation controllers, yet the items were set on the screens inside them;
    // comparing pointers shows that the bar uses those very objects.
    EXPECT_EQ(bar->items()[0].get(), app.colour->tabBarItem());
    EXPECT_EQ(bar->items()[1].get(), app.image->tabBarItem());
    EXPECT_EQ(bar->selectedItem(), app.colour->tabBarItem());
    ASSERT_EQ(bar->buttons().size(), 2u);
    EXPECT_EQ(bar->buttons()[1]->accessibilityLabel()->string(), "Use Image");
    EXPECT_LT(bar->buttons()[0]->frame().origin.x, bar->buttons()[1]->frame().origin.x);
}

TEST_F(TabBar, TheBarTakesTheBottomStripAndTheScreenTheRest) {
    SettingsLikeApp app(window());
    UIApplication::sharedApplication()->runPendingWork();
    // The two frames share the 568 points of height without overlap: 519 for the screen and 49 for
    // the bar.
    EXPECT_EQ(app.tabs->tabBar()->frame(), CGRectMake(0, 519, 320, 49));
    EXPECT_EQ(app.colourNavigation->view()->frame(), CGRectMake(0, 0, 320, 519));
}

TEST_F(TabBar, TheSelectedTabTakesTheTintColour) {
    SettingsLikeApp app(window());
    UITabBar* bar = app.tabs->tabBar();
    // Colours are compared by their description, so two separate objects of the same colour count
    // as equal.
    EXPECT_EQ(bar->colorForItem(app.colour->tabBarItem())->description(), UIColor::systemBlueColor()->description());
    EXPECT_NE(bar->colorForItem(app.image->tabBarItem())->description(), UIColor::systemBlueColor()->description());
    bar->setTintColor(UIColor::redColor());
    EXPECT_EQ(bar->colorForItem(app.colour->tabBarItem())->description(), UIColor::redColor()->description());
}

TEST_F(TabBar, SelectionOutsideTheTabsIsIgnored) {
    const Ref<UITabBarController> tabs = adopt(UITabBarController::alloc()->init());
    // With no tabs there is no valid index, so the selection is NSNotFound and not 0.
    EXPECT_EQ(tabs->selectedIndex(), NSNotFound);
    EXPECT_EQ(tabs->selectedViewController(), nullptr);

    SettingsLikeApp app(window());
    // Only 0 and 1 exist here; 7 leaves the selection where it was, and so does a controller that
    // is not among the tabs.
    app.tabs->setSelectedIndex(7);
    EXPECT_EQ(app.tabs->selectedIndex(), 0u);
    const Ref<UIViewController> stranger = adopt(UIViewController::alloc()->init());
    app.tabs->setSelectedViewController(stranger.get());
    EXPECT_EQ(app.tabs->selectedIndex(), 0u);
    app.tabs->setSelectedIndex(1);
    EXPECT_EQ(app.tabs->selectedViewController(), app.imageNavigation.get());
    // Selecting in code loads the screen without a tap and without a turn of pending work.
    EXPECT_TRUE(app.image->isViewLoaded());
}

TEST_F(TabBar, ReplacingTheScreensReselectsTheFirst) {
    SettingsLikeApp app(window());
    app.tabs->setSelectedIndex(1);
    // The one remaining controller moves from index 1 to index 0, so keeping the old index would
    // point past the end. The dropped controller must also lose its parent.
    app.tabs->setViewControllers(NSArray::arrayWithObjects({Ref<NSObject>(app.imageNavigation.get())}));
    EXPECT_EQ(app.tabs->selectedViewController(), app.imageNavigation.get());
    EXPECT_EQ(app.colourNavigation->parentViewController(), nullptr);
    EXPECT_EQ(app.tabs->tabBar()->items().size(), 1u);
}

}  // namespace
