#pragma once
// The application object, its delegate protocol, and the single-threaded run loop: input, hit
// testing, recognisers, actions, deferred calls, layout, and drawing only when something changed.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/foundation/NSDictionary.h"
#include "platform/graphics/bitmap.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIWindow.h"

class UIApplication;

// What an application delegate may answer; every callback does nothing unless overridden.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual BOOL application(UIApplication*, NSDictionary* launchOptions) { (void)launchOptions; return YES; }
    virtual void applicationWillResignActive(UIApplication*) {}
    virtual void applicationDidEnterBackground(UIApplication*) {}
    virtual void applicationWillEnterForeground(UIApplication*) {}
    virtual void applicationDidBecomeActive(UIApplication*) {}
    virtual void applicationWillTerminate(UIApplication*) {}
};

class UIApplication : public UIResponder {
    KT8_OBJC_CLASS(UIApplication)
public:
    static UIApplication* sharedApplication();

    NSObject* delegateObject() const { return delegate_.get(); }
    UIApplicationDelegate* delegate() const;
    void setDelegate(NSObject* delegate) { delegate_ = delegate; }
    UIWindow* keyWindow() const { return keyWindow_.get(); }
    void setKeyWindow(UIWindow* window) { keyWindow_ = window; }

    // Runs `work` on the main thread at the next turn of the loop.
    void performOnMainThread(std::function<void()> work);

    // Input from a front end: finger `finger` came down, moved or lifted at a window point.
    void touch(int finger, UITouchPhase phase, CGPoint windowPoint);
    // One turn of the loop after input: deferred calls (and those they defer), then layout.
    // Answers whether anything happened that may have changed the screen.
    bool runPendingWork();
    // Marks the screen as needing a new frame.
    void setNeedsDisplay() { dirty_ = true; }
    // The screen at device pixels, when it changed since the last call (or when `force`).
    std::optional<kt8::gfx::Bitmap> renderIfNeeded(bool force = false);

    // Lifecycle as the system drives it when the app leaves and comes back.
    void enterBackground();
    void enterForeground();
    void terminate();

private:
    Ref<NSObject> delegate_;
    Ref<UIWindow> keyWindow_;
    std::deque<std::function<void()>> deferred_;
    std::map<int, Ref<UITouch>> touches_;
    bool dirty_ = true;
};

namespace kt8 {

// Where an app runs: a window on the host, or a script played without one.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Before the app launches: the device, its screen, the app's bundle.
    virtual void prepare() {}
    // After launch: runs until the person closes the window or the script ends; the exit status.
    virtual int run(UIApplication& app) = 0;
};

using FrontEndFactory = std::function<std::unique_ptr<FrontEnd>()>;
// Front ends register by name; the launch environment's KT8_FRONTEND picks one.
void registerFrontEnd(const std::string& name, FrontEndFactory factory);
// Overrides the environment, for embedding and tests.
void setFrontEnd(std::unique_ptr<FrontEnd> frontEnd);

}  // namespace kt8

// Creates the application and its delegate (by class name, through the runtime), launches it and
// runs the loop; answers the exit status.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
