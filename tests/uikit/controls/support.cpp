/*
 * Builds the screens the control tests run against and drives them with synthetic touches. A
 * test's window comes first, then a SettingsLikeApp is put into it, and each BarScreen fills in
 * its bars when its view loads, which needs the navigation controller already around it. Taps go
 * through the shared application, so they reach the controls by its touch handling and not by a
 * direct call to their actions.
 */
#include "tests/uikit/controls/support.h"

#include "platform/uikit/UIScreen.h"

namespace controls_test {

// The quoted action names must match the strings given to sel_registerName below, colon included,
// since bar items find their methods by name.
KT8_OBJC_CLASS_IMPL(CountingScreen, UIViewController)
KT8_OBJC_CLASS_IMPL(ActionRecorder, NSObject)
KT8_OBJC_METHOD(ActionRecorder, fired, "fired:")
KT8_OBJC_CLASS_IMPL(BarScreen, CountingScreen)
KT8_OBJC_METHOD(BarScreen, save, "save:")
KT8_OBJC_METHOD(BarScreen, toggle, "toggle:")

void BarScreen::viewDidLoad() {
    // Keeps the load count going; without this call `loads` would stay 0 for bar screens.
    CountingScreen::viewDidLoad();
    setTitle("Keytint 8"_ns);
    // Replaces any title the navigation controller had, so "Use Image" on the image one lasts only
    // until its screen loads.
    navigationController()->setTitle("Use Color"_ns);
    navigationController()->navigationBar()->setBarTintColor(UIColor::colorWithRed(0, CGFloat(140) / 255, 1, 1));
    UIBarButtonItem* save = UIBarButtonItem::alloc()->initWithTitle("Save"_ns, 0, this, sel_registerName("save:"));
    save->setTintColor(UIColor::redColor());
    navigationItem()->setRightBarButtonItem(save);
    save->release();
    UIBarButtonItem* turn = UIBarButtonItem::alloc()->initWithTitle("TurnOn"_ns, 0, this, sel_registerName("toggle:"));
    navigationItem()->setLeftBarButtonItem(turn);
    turn->release();
}

void BarScreen::toggle(NSObject*) {
    UIBarButtonItem* item = navigationItem()->leftBarButtonItem();
    // Any title other than "TurnOn" flips back to "TurnOn".
    item->setTitle(item->title()->isEqualToString("TurnOn"_ns) ? "TurnOff"_ns : "TurnOn"_ns);
}

SettingsLikeApp::SettingsLikeApp(UIWindow* window)
    : tabs(adopt(UITabBarController::alloc()->init())), colour(adopt(BarScreen::alloc())),
      image(adopt(BarScreen::alloc())) {
    colour->initWithNibName(nil, nil);
    image->initWithNibName(nil, nil);
    // Wrapping comes before anything shows the window, because viewDidLoad reaches for
    // navigationController().
    colourNavigation = adopt(UINavigationController::alloc()->initWithRootViewController(colour.get()));
    colourNavigation->navigationBar()->setTranslucent(NO);
    imageNavigation = adopt(UINavigationController::alloc()->initWithRootViewController(image.get()));
    imageNavigation->setTitle("Use Image"_ns);
    UITabBarItem* colourItem = UITabBarItem::alloc()->initWithTitle("Use Color"_ns, nullptr, nullptr);
    UITabBarItem* imageItem = UITabBarItem::alloc()->initWithTitle("Use Image"_ns, nullptr, nullptr);
    colour->setTabBarItem(colourItem);
    image->setTabBarItem(imageItem);
    colourItem->release();
    imageItem->release();
    // The order here fixes the tab indexes: colour is 0, image is 1.
    tabs->setViewControllers(
        NSArray::arrayWithObjects({Ref<NSObject>(colourNavigation.get()), Ref<NSObject>(imageNavigation.get())}));
    window->setRootViewController(tabs.get());
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
}

void WindowTest::SetUp() {
    // The pool exists before the window so that it also catches what the window's creation
    // autoreleases.
    pool_ = new NSAutoreleasePool;
    window_ = adopt(UIWindow::alloc()->initWithFrame(UIScreen::mainScreen()->bounds()));
    window_->makeKeyAndVisible();
}

void WindowTest::TearDown() {
    UIApplication* app = UIApplication::sharedApplication();
    // Queued work runs while the window is still there; the pool goes last, after the application
    // and the fixture have let go of the window.
    app->runPendingWork();
    app->setKeyWindow(nullptr);
    window_.reset();
    delete pool_;
}

void WindowTest::tap(const UIView* view) const {
    const CGRect b = view->bounds();
    // A null target view means window coordinates. `view` itself must not be null, as its bounds
    // are read first.
    const CGPoint centre = view->convertPoint(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), nullptr);
    UIApplication* app = UIApplication::sharedApplication();
    app->touch(0, UITouchPhaseBegan, centre);
    app->touch(0, UITouchPhaseEnded, centre);
    app->runPendingWork();
}

// Searches depth first, parents before children, so a labelled container wins over a match inside
// it. A null root or no match gives null.
UIView* WindowTest::findLabelled(UIView* root, const std::string& label) {
    if (!root) return nullptr;
    if (root->accessibilityLabel() && root->accessibilityLabel()->string() == label) return root;
    for (const Ref<UIView>& child : root->subviews())
        if (UIView* found = findLabelled(child.get(), label)) return found;
    return nullptr;
}

}  // namespace controls_test
