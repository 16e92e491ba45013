#pragma once
// Screens side by side behind a tab bar: the selected one's view fills the space above the bar.
// A screen's view is built the first time its tab is shown.
#include "platform/foundation/NSDictionary.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UIViewController.h"

inline constexpr NSUInteger NSNotFound = static_cast<NSUInteger>(-1) >> 1;

class UITabBarController : public UIViewController, public UITabBarDelegate {
    KT8_OBJC_CLASS(UITabBarController)
public:
    UITabBarController();

    UITabBarController* init() { return static_cast<UITabBarController*>(initWithNibName(nil, nil)); }

    // Keeps them in order as its children; the first becomes the selected one.
    void setViewControllers(NSArray* controllers);
    const std::vector<Ref<UIViewController>>& viewControllers() const { return childViewControllers(); }
    // NSNotFound with no screens.
    NSUInteger selectedIndex() const;
    void setSelectedIndex(NSUInteger index);
    UIViewController* selectedViewController() const { return selected_; }
    void setSelectedViewController(UIViewController* controller);
    UITabBar* tabBar() const { return tabBar_.get(); }

    void loadView() override;
    void viewWillLayoutSubviews() override;

    void tabBarDidSelectItem(UITabBar* tabBar, UITabBarItem* item) override;

private:
    void showSelected();
    void refreshItems();

    Ref<UITabBar> tabBar_;
    UIViewController* selected_ = nullptr;  // one of the children, which own it
    UIView* shown_ = nullptr;               // the view in place; the selected screen owns it
};
