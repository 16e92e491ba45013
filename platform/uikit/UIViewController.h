#pragma once
// Screens: a controller builds its view in code the first time the view is needed, and may
// present another controller over everything until it dismisses it.
#include <functional>
#include <vector>

#include "platform/uikit/UIBarItems.h"
#include "platform/uikit/UIView.h"

class UINavigationController;
class UITabBarController;

class UIViewController : public UIResponder {
    KT8_OBJC_CLASS(UIViewController)
public:
    ~UIViewController() override;

    UIViewController* init() { return initWithNibName(nil, nil); }
    // Screens are built in code: the interface-file name and bundle are both absent.
    UIViewController* initWithNibName(NSString* nibName, NSObject* bundle);

    // Builds the view on first access: `loadView`, then `viewDidLoad`.
    UIView* view();
    BOOL isViewLoaded() const { return view_ ? YES : NO; }
    void setView(UIView* view);
    // Makes a plain view of the screen's application frame; screens override it.
    virtual void loadView();
    virtual void viewDidLoad() {}
    // Before the view lays out its children (only for views made as UILayoutContainerView).
    virtual void viewWillLayoutSubviews() {}
    virtual void viewWillAppear(BOOL) {}
    virtual void viewDidAppear(BOOL) {}
    virtual void viewWillDisappear(BOOL) {}
    virtual void viewDidDisappear(BOOL) {}
    virtual void didReceiveMemoryWarning() {}
    virtual void viewDidUnload() {}
    virtual BOOL shouldAutorotateToInterfaceOrientation(NSInteger orientation);
    virtual CGSize contentSizeForViewInPopover() const { return CGSizeMake(320, 1100); }

    NSString* title() const { return title_.get(); }
    // The navigation item's title follows the screen's.
    virtual void setTitle(NSString* title);
    UINavigationItem* navigationItem();
    // A container with no item of its own shows its first child's.
    virtual UITabBarItem* tabBarItem();
    void setTabBarItem(UITabBarItem* item) { tabBarItem_ = item; }

    UIViewController* parentViewController() const { return parent_.get(); }
    const std::vector<Ref<UIViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(UIViewController* child);
    void removeFromParentViewController();
    // The nearest ancestor of that kind, or nothing.
    UINavigationController* navigationController() const;
    UITabBarController* tabBarController() const;
    template <class T>
    T* nearestAncestor() const {
        for (UIViewController* c = parent_.get(); c; c = c->parent_.get())
            if (auto* found = dynamic_cast<T*>(c)) return found;
        return nullptr;
    }

    // The presented screen covers the window until it is dismissed; completions run on the
    // main thread once the presentation or dismissal is over.
    void presentViewController(UIViewController* controller, BOOL animated, std::function<void()> completion);
    void dismissViewControllerAnimated(BOOL animated, std::function<void()> completion);
    UIViewController* presentedViewController() const { return presented_.get(); }
    UIViewController* presentingViewController() const { return presenting_.get(); }

    UIResponder* nextResponder() const override;

private:
    Ref<UIView> view_;
    Ref<NSString> title_;
    Ref<UINavigationItem> navigationItem_;
    Ref<UITabBarItem> tabBarItem_;
    WeakRef<UIViewController> parent_;  // the parent owns its children
    std::vector<Ref<UIViewController>> children_;
    Ref<UIViewController> presented_;
    // Not kept: a presented screen may outlive the one that presented it.
    WeakRef<UIViewController> presenting_;
};

// The view of a container controller: its controller lays out its children.
class UILayoutContainerView : public UIView {
    KT8_OBJC_CLASS(UILayoutContainerView)
public:
    void layoutSubviews() override;
};
