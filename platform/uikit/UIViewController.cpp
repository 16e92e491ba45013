/*
 * Builds a screen's view the first time it is asked for, links view and controller in both
 * directions, keeps the tree of parent and child controllers, and puts one controller over
 * another. Ownership runs downward: a controller holds its view, its children and the screen it
 * presents, while the links up to parent and presenter are weak. setView keeps the view's back
 * pointer current, and nextResponder relies on that pairing to place the controller between its
 * view and the superview.
 */
#include "platform/uikit/UIViewController.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView+Private.h"

KT8_OBJC_CLASS_IMPL(UIViewController, UIResponder)
KT8_OBJC_CLASS_IMPL(UILayoutContainerView, UIView)

void UILayoutContainerView::layoutSubviews() {
    if (auto* controller = dynamic_cast<UIViewController*>(nextResponder())) controller->viewWillLayoutSubviews();
}

UIViewController::~UIViewController() {
    // Something else may still hold the view, so its non-owning back pointer is cleared before the
    // controller goes.
    if (view_) UIViewPrivate::setViewController(view_.get(), nullptr);
}

UIViewController* UIViewController::initWithNibName(NSString*, NSObject*) { return this; }

UIView* UIViewController::view() {
    if (!view_) {
        const Ref<UIViewController> keep(this);
        loadView();
        // Covers a loadView override that set nothing, so viewDidLoad always finds a view. An
        // override must call setView before it calls view(), which would otherwise enter loadView
        // again while view_ is null.
        if (!view_) setView(adopt(UIView::alloc()->initWithFrame(UIScreen::mainScreen()->applicationFrame())));
        viewDidLoad();
    }
    return view_.get();
}

void UIViewController::setView(UIView* view) {
    // The old view is unlinked first, as the assignment may free it. Passing null unloads the
    // view, and the next view() builds a new one.
    if (view_) UIViewPrivate::setViewController(view_.get(), nullptr);
    view_ = view;
    if (view_) UIViewPrivate::setViewController(view_.get(), this);
}

void UIViewController::loadView() {
    const Ref<UIView> plain = adopt(UIView::alloc()->initWithFrame(UIScreen::mainScreen()->applicationFrame()));
    plain->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(plain);
}

BOOL UIViewController::shouldAutorotateToInterfaceOrientation(NSInteger orientation) {
    return orientation == 1 ? YES : NO;  // portrait
}

void UIViewController::setTitle(NSString* title) {
    title_ = title;
    navigationItem()->setTitle(title);
}

UINavigationItem* UIViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = adopt(UINavigationItem::alloc());
        // Picks up a title set before the item existed; later changes arrive through setTitle.
        navigationItem_->setTitle(title_.get());
    }
    return navigationItem_.get();
}

UITabBarItem* UIViewController::tabBarItem() {
    if (!tabBarItem_ && !children_.empty()) return children_.front()->tabBarItem();
    if (!tabBarItem_) tabBarItem_ = adopt(UITabBarItem::alloc()->initWithTitle(title_.get(), nullptr, nullptr));
    return tabBarItem_.get();
}

void UIViewController::addChildViewController(UIViewController* child) {
    if (!child || child->parent_.get() == this) return;
    child->removeFromParentViewController();
    children_.emplace_back(child);
    child->parent_ = this;
}

void UIViewController::removeFromParentViewController() {
    UIViewController* parent = std::exchange(parent_, nullptr).get();
    if (!parent) return;
    // Erasing the parent's entry may drop the last reference, so this one holds the object until
    // the method returns.
    const Ref<UIViewController> keep(this);
    std::erase_if(parent->children_, [this](const Ref<UIViewController>& c) { return c.get() == this; });
}

void UIViewController::presentViewController(UIViewController* controller, BOOL, std::function<void()> completion) {
    // While one screen is presented, a second request is ignored and its completion does not run.
    if (!controller || presented_) return;
    UIWindow* window = view()->window();
    if (!window) window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    presented_ = controller;
    controller->presenting_ = this;
    UIView* cover = controller->view();
    cover->setFrame(window->bounds());
    cover->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    controller->viewWillAppear(NO);
    window->addSubview(cover);
    controller->viewDidAppear(NO);
    if (completion) UIApplication::sharedApplication()->performOnMainThread(std::move(completion));
}

void UIViewController::dismissViewControllerAnimated(BOOL, std::function<void()> completion) {
    // Sent to the presented screen, it dismisses itself through the one that presented it.
    UIViewController* presenter = presented_ ? this : presenting_.get();
    // If A presents B, the call works on A or on B. If B has itself presented C, a call on B
    // dismisses C and leaves B up.
    if (!presenter || !presenter->presented_) return;
    // The links are cut before the callbacks run, so a dismissal asked for inside them cannot take
    // this screen down twice.
    const Ref<UIViewController> dismissed = std::exchange(presenter->presented_, nullptr);
    dismissed->presenting_ = nullptr;
    dismissed->viewWillDisappear(NO);
    if (dismissed->isViewLoaded()) dismissed->view()->removeFromSuperview();
    dismissed->viewDidDisappear(NO);
    if (completion) {
        // The completion holds the dismissed screen until it has run.
        UIApplication::sharedApplication()->performOnMainThread(
            [dismissed, completion = std::move(completion)] { completion(); });
    }
}

UIResponder* UIViewController::nextResponder() const {
    if (view_ && view_->superview()) return view_->superview();
    return parent_.get();
}
