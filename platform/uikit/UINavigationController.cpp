#include "platform/uikit/UINavigationController.h"

#include <algorithm>

#include "platform/uikit/UIScreen.h"

KT8_OBJC_CLASS_IMPL(UINavigationController, UIViewController)

UINavigationController* UIViewController::navigationController() const {
    return nearestAncestor<UINavigationController>();
}

UINavigationController::UINavigationController() : bar_(adopt(UINavigationBar::alloc())) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    bar_->initWithFrame(
        CGRectMake(0, kt8::screenTraits().statusBarHeight, screen.size.width, UINavigationBarHeightForScreen()));
    bar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    bar_->setDelegate(this);
}

UINavigationController* UINavigationController::initWithRootViewController(UIViewController* root) {
    initWithNibName(nil, nil);
    if (root) pushViewController(root, NO);
    return this;
}

UIViewController* UINavigationController::topViewController() const {
    return viewControllers().empty() ? nullptr : viewControllers().back().get();
}

// A presented controller covers the stack, so it wins over the top screen.
UIViewController* UINavigationController::visibleViewController() const {
    if (UIViewController* presented = presentedViewController()) return presented;
    return topViewController();
}

// Null and a controller already on this stack are ignored, so no screen is stacked twice. The
// switch is immediate whatever the flag says.
void UINavigationController::pushViewController(UIViewController* controller, BOOL) {
    if (!controller || controller->parentViewController() == this) return;
    addChildViewController(controller);
    showTop();
}

UIViewController* UINavigationController::popViewControllerAnimated(BOOL) {
    // The root stays: with one screen or none there is nothing to pop.
    if (viewControllers().size() < 2) return nullptr;
    // Leaving the parent may drop the last other reference, so this one keeps the screen alive
    // until it is handed back autoreleased.
    Ref<UIViewController> popped(topViewController());
    popped->removeFromParentViewController();
    showTop();
    return std::move(popped).autorelease();
}

BOOL UINavigationController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    popViewControllerAnimated(YES);
    // With A, B, C stacked, the pop leaves A, B on the bar; answering YES would let the bar drop B
    // as well.
    return NO;  // the pop has set the bar's items already
}

// The bar shows the stack's items; the view, once built, shows the top screen.
void UINavigationController::showTop() {
    std::vector<Ref<UINavigationItem>> items;
    for (const Ref<UIViewController>& c : viewControllers()) items.emplace_back(c->navigationItem());
    bar_->setItems(std::move(items));
    // Until the view is built only the bar is brought up to date.
    if (!isViewLoaded()) return;
    UIViewController* top = topViewController();
    UIView* next = top ? top->view() : nullptr;
    if (shown_.get() != next) {
        if (shown_) shown_->removeFromSuperview();
        shown_ = next;
        if (next) {
            next->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            // Index 0 puts the screen beneath the bar, which loadView added earlier, so a
            // translucent bar is drawn over it.
            view()->insertSubview(next, 0);
        }
    }
    // Called directly so that a newly inserted view gets its frame now, without waiting for a
    // layout pass.
    viewWillLayoutSubviews();
}

void UINavigationController::loadView() {
    const Ref<UIView> container =
        adopt(UILayoutContainerView::alloc()->initWithFrame(UIScreen::mainScreen()->bounds()));
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    container->addSubview(bar_.get());
    // Has to precede showTop, which returns early while no view is loaded.
    setView(container);
    showTop();
}

// A translucent bar floats over the screen, whose view fills the whole container from its top;
// an opaque bar (with the status bar above it) takes its own strip and the screen starts below.
CGRect UINavigationController::contentFrame(CGRect container) const {
    const CGRect b = container;
    if (bar_->isTranslucent()) return b;
    const CGFloat top = kt8::screenTraits().statusBarHeight + UINavigationBarHeightForScreen();
    return CGRectMake(0, top, b.size.width, std::max<CGFloat>(0, b.size.height - top));
}

void UINavigationController::viewWillLayoutSubviews() {
    const CGRect b = view()->bounds();
    bar_->setFrame(CGRectMake(0, kt8::screenTraits().statusBarHeight, b.size.width, UINavigationBarHeightForScreen()));
    if (shown_) shown_->setFrame(contentFrame(b));
}

// This and the three calls below go to the top screen alone; an empty stack passes them to no one.
void UINavigationController::viewWillAppear(BOOL animated) {
    if (UIViewController* top = topViewController()) top->viewWillAppear(animated);
}

void UINavigationController::viewDidAppear(BOOL animated) {
    if (UIViewController* top = topViewController()) top->viewDidAppear(animated);
}

void UINavigationController::viewWillDisappear(BOOL animated) {
    if (UIViewController* top = topViewController()) top->viewWillDisappear(animated);
}

void UINavigationController::viewDidDisappear(BOOL animated) {
    if (UIViewController* top = topViewController()) top->viewDidDisappear(animated);
}
