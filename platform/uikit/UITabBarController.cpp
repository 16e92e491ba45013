/*
 * Shows one child controller at a time above a tab bar. A tapped tab, an index and a controller
 * passed in all lead to setSelectedViewController, which records the child and has showSelected
 * swap the views. selected_ changes at once, whereas shown_ follows only when the container view
 * exists, so a choice made earlier waits for loadView. Layout places the bar and the screen and
 * reads the children's items again.
 */
#include "platform/uikit/UITabBarController.h"

#include <algorithm>

#include "platform/uikit/UIScreen.h"

KT8_OBJC_CLASS_IMPL(UITabBarController, UIViewController)

UITabBarController* UIViewController::tabBarController() const { return nearestAncestor<UITabBarController>(); }

// The bar exists before the container view does, so it can take items and a selection early. On a
// screen 568 high it starts at 519.
UITabBarController::UITabBarController() : tabBar_(adopt(UITabBar::alloc())) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    tabBar_->initWithFrame(CGRectMake(0, screen.size.height - kUITabBarHeight, screen.size.width, kUITabBarHeight));
    tabBar_->setDelegate(this);
}

void UITabBarController::setViewControllers(NSArray* controllers) {
    const Ref<UITabBarController> keep(this);
    while (!viewControllers().empty()) viewControllers().back()->removeFromParentViewController();
    // Objects in the array that are not view controllers are skipped.
    if (controllers)
        for (const Ref<NSObject>& object : controllers->objects())
            if (auto* controller = dynamic_cast<UIViewController*>(object.get())) addChildViewController(controller);
    selected_ = viewControllers().empty() ? nullptr : viewControllers().front().get();
    refreshItems();
    showSelected();
}

NSUInteger UITabBarController::selectedIndex() const {
    const auto& children = viewControllers();
    const auto found = std::find(children.begin(), children.end(), selected_);
    return found == children.end() ? NSNotFound : static_cast<NSUInteger>(found - children.begin());
}

void UITabBarController::setSelectedIndex(NSUInteger index) {
    // An index past the end, NSNotFound included, changes nothing.
    if (index < viewControllers().size()) setSelectedViewController(viewControllers()[index].get());
}

void UITabBarController::setSelectedViewController(UIViewController* controller) {
    if (!controller || controller->parentViewController() != this || controller == selected_) return;
    selected_ = controller;
    showSelected();
}

// The bar has already marked the item as selected; here the child is found by the identity of its
// item. A tap on the current tab ends in the early return of setSelectedViewController.
void UITabBarController::tabBarDidSelectItem(UITabBar*, UITabBarItem* item) {
    for (const Ref<UIViewController>& child : viewControllers())
        if (child->tabBarItem() == item) return setSelectedViewController(child.get());
}

// Each child shows its own tab bar item, or the one of its first screen.
void UITabBarController::refreshItems() {
    std::vector<Ref<UITabBarItem>> items;
    for (const Ref<UIViewController>& child : viewControllers()) items.emplace_back(child->tabBarItem());
    tabBar_->setItems(std::move(items));
    tabBar_->setSelectedItem(selected_ ? selected_->tabBarItem() : nullptr);
}

// Builds the selected screen's view the first time it is shown.
void UITabBarController::showSelected() {
    tabBar_->setSelectedItem(selected_ ? selected_->tabBarItem() : nullptr);
    if (!isViewLoaded()) return;
    UIView* next = selected_ ? selected_->view() : nullptr;
    if (next == shown_) return;
    // selected_ already names the next screen, so the one leaving is found by its view.
    // isViewLoaded is asked first so that the search does not build the views of tabs not yet
    // visited.
    UIViewController* leaving = nullptr;
    for (const Ref<UIViewController>& child : viewControllers())
        if (child->isViewLoaded() && child->view() == shown_) leaving = child.get();
    if (leaving) leaving->viewWillDisappear(NO);
    if (shown_) shown_->removeFromSuperview();
    if (leaving) leaving->viewDidDisappear(NO);
    shown_ = next;
    if (next) {
        selected_->viewWillAppear(NO);
        next->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Index 0 puts the screen behind the tab bar.
        view()->insertSubview(next, 0);
        // Gives the new view its frame before its controller hears that it has appeared.
        viewWillLayoutSubviews();
        selected_->viewDidAppear(NO);
    }
}

void UITabBarController::loadView() {
    const Ref<UIView> container =
        adopt(UILayoutContainerView::alloc()->initWithFrame(UIScreen::mainScreen()->bounds()));
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    container->addSubview(tabBar_.get());
    // The container must be in place before showSelected, which returns early while no view is
    // loaded.
    setView(container);
    showSelected();
}

// The tab bar takes the bottom strip; the selected screen has everything above it.
void UITabBarController::viewWillLayoutSubviews() {
    const CGRect b = view()->bounds();
    // A container 568 high gives the screen 519 and the bar 49; one only 30 high gives the bar all
    // 30 and the screen none.
    const CGFloat barTop = std::max<CGFloat>(0, b.size.height - kUITabBarHeight);
    tabBar_->setFrame(CGRectMake(0, barTop, b.size.width, b.size.height - barTop));
    if (shown_) shown_->setFrame(CGRectMake(0, 0, b.size.width, barTop));
    refreshItems();
}
