/*
 * Builds the user interface at launch: a window holding a tab bar controller with two tabs, one
 * for picking a keyboard colour and one for framing a photo. Each screen sits in its own
 * navigation controller, which supplies the bar for its buttons. The delegate keeps the window and
 * the tab bar controller; the other objects are handed to their containers and then released.
 */
#include "app/AppDelegate.h"

#include "app/IMageSelecetViewController.h"
#include "app/QKDefaultColorViewController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

KT8_OBJC_CLASS_IMPL(AppDelegate, UIResponder)

AppDelegate::~AppDelegate() {
    // The window goes first, and with it its hold on the root controller. Left to the members
    // alone, the order would be the reverse, since C++ destroys them from last declared to first.
    _window.reset();
    _tabbarViewController.reset();
}

BOOL AppDelegate::application(UIApplication*, NSDictionary*) {
    setWindow(adopt(UIWindow::alloc()->initWithFrame(UIScreen::mainScreen()->bounds())));

    auto* colorController = QKDefaultColorViewController::alloc()->initWithNibName(nil, nil);
    auto* colorNavigation = UINavigationController::alloc()->initWithRootViewController(colorController);
    colorNavigation->navigationBar()->setTranslucent(NO);
    // A starting value: the screen's loadView reads the settings file and sets the colour anew.
    colorController->setSelectedColor(UIColor::whiteColor());

    auto* imageController = IMageSelecetViewController::alloc()->initWithNibName(nil, nil);
    auto* imageNavigation = UINavigationController::alloc()->initWithRootViewController(imageController);

    UITabBarItem* colorItem = UITabBarItem::alloc()->initWithTitle("Use Color"_ns, UIImage::imageNamed("xz_tsb.png"_ns),
                                                                   UIImage::imageNamed("wxz_tsb.png"_ns));
    UITabBarItem* imageItem = UITabBarItem::alloc()->initWithTitle("Use Image"_ns, UIImage::imageNamed("xz_pic.png"_ns),
                                                                   UIImage::imageNamed("wxz_pic.png"_ns));
    colorController->setTabBarItem(colorItem);
    imageController->setTabBarItem(imageItem);
    colorItem->release();
    imageItem->release();

    imageNavigation->setTitle("Use Image"_ns);

    setTabbarViewController(adopt(UITabBarController::alloc()->init()));
    // The array order is the tab order, so the colour screen comes first.
    _tabbarViewController->setViewControllers(
        NSArray::arrayWithObjects({Ref<NSObject>(colorNavigation), Ref<NSObject>(imageNavigation)}));

    _window->setRootViewController(_tabbarViewController.get());
    _window->setBackgroundColor(UIColor::whiteColor());
    _window->makeKeyAndVisible();

    // These balance the alloc calls above; by now the navigation controllers and the tab bar
    // controller hold the objects.
    colorController->release();
    colorNavigation->release();
    imageController->release();
    imageNavigation->release();
    return YES;
}

// Lifecycle changes write nothing; a colour that was picked but not saved is not stored here.
void AppDelegate::applicationWillResignActive(UIApplication*) {}
void AppDelegate::applicationDidEnterBackground(UIApplication*) {}
void AppDelegate::applicationWillEnterForeground(UIApplication*) {}
void AppDelegate::applicationDidBecomeActive(UIApplication*) {}
void AppDelegate::applicationWillTerminate(UIApplication*) {}
