/*
 * Declares the application delegate, which receives the launch and lifecycle callbacks and keeps
 * the window and its tab bar controller. Both sit in reference-counted members, so they stay alive
 * with the delegate unless a setter replaces them.
 */
#pragma once
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIWindow.h"

class AppDelegate : public UIResponder, public UIApplicationDelegate {
    KT8_OBJC_CLASS(AppDelegate)
public:
    ~AppDelegate() override;

    BOOL application(UIApplication* application, NSDictionary* launchOptions) override;
    void applicationWillResignActive(UIApplication* application) override;
    void applicationDidEnterBackground(UIApplication* application) override;
    void applicationWillEnterForeground(UIApplication* application) override;
    void applicationDidBecomeActive(UIApplication* application) override;
    void applicationWillTerminate(UIApplication* application) override;

    /* Null until a window has been set, which launch does as its first step. */
    UIWindow* window() const { return _window.get(); }
    void setWindow(UIWindow* window) { _window = window; }
    /* Null until launch has built the tabs. */
    UITabBarController* tabbarViewController() const { return _tabbarViewController.get(); }
    void setTabbarViewController(UITabBarController* controller) { _tabbarViewController = controller; }

private:
    Ref<UIWindow> _window;
    Ref<UITabBarController> _tabbarViewController;
};
