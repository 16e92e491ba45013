#pragma once
// A stack of screens under one navigation bar; the top screen's view fills the space the bar
// leaves (all of it, under the bar, when the bar is translucent).
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UINavigationController : public UIViewController, public UINavigationBarDelegate {
    KT8_OBJC_CLASS(UINavigationController)
public:
    UINavigationController();

    UINavigationController* init() { return initWithRootViewController(nil); }
    UINavigationController* initWithRootViewController(UIViewController* root);

    // Exists from creation, so it can be styled before the view is built.
    UINavigationBar* navigationBar() const { return bar_.get(); }
    const std::vector<Ref<UIViewController>>& viewControllers() const { return childViewControllers(); }
    UIViewController* topViewController() const;
    UIViewController* visibleViewController() const;
    void pushViewController(UIViewController* controller, BOOL animated);
    // The screen taken off the stack (autoreleased), or nothing for the root.
    UIViewController* popViewControllerAnimated(BOOL animated);

    void loadView() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(BOOL animated) override;
    void viewDidAppear(BOOL animated) override;
    void viewWillDisappear(BOOL animated) override;
    void viewDidDisappear(BOOL animated) override;

    BOOL navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

private:
    void showTop();
    CGRect contentFrame(CGRect container) const;

    Ref<UINavigationBar> bar_;
    Ref<UIView> shown_;
};
