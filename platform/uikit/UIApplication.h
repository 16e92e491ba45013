#pragma once
// The application object, its delegate protocol, and the single-threaded run loop: input, hit
// testing, recognisers, actions, deferred calls, timers, layout, and drawing only what views
// marked as changed.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/NSDictionary.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/RunLoop.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIWindow.h"

class UIApplication;

namespace kt8::gfx {
class Bitmap;
class Damage;
}  // namespace kt8::gfx

// What an application delegate may answer; every callback does nothing unless overridden.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual BOOL application(UIApplication*, NSDictionary* launchOptions) {
        (void)launchOptions;
        return YES;
    }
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
    void setKeyWindow(UIWindow* window) {
        keyWindow_ = window;
        setNeedsDisplay();
    }

    // Runs `work` on the main thread at the next turn of the loop.
    void performOnMainThread(std::function<void()> work);
    // Runs `work` at the first turn of the loop once `seconds` have passed on the loop's clock; a
    // delay that is negative or not a number counts as none. Like deferred calls, the work holds
    // references to what it needs, never a bare pointer to an object that may go.
    kt8::TimerHandle performAfter(double seconds, std::function<void()> work);
    // How long a front end may sleep before a timer is due: 0 when one is overdue, nothing when no
    // timer is set. Deferred calls are never left waiting, as every turn runs them all.
    std::optional<double> secondsUntilNextTimer() const;
    kt8::RunLoopClock& clock() const { return runLoop_.clock(); }
    // Replaces the loop's clock (null restores the steady clock); timers keep the time they had left.
    void setClock(std::shared_ptr<kt8::RunLoopClock> clock);

    // Input from a front end: finger `finger` came down, moved or lifted at a window point.
    void touch(int finger, UITouchPhase phase, CGPoint windowPoint);
    // One turn of the loop after input: deferred calls (and those they defer), the timers that
    // were due when the turn began, then layout. A timer set during the turn waits for the next
    // one even when it is due at once. Answers whether anything happened that may have changed
    // the screen.
    bool runPendingWork();
    // Marks the whole screen as needing to be drawn again.
    void setNeedsDisplay() { wholeScreenDamaged_ = true; }
    // Marks part of `window`, in its coordinates, as needing to be drawn again; views do this
    // when they change. Only the key window is drawn, so other windows' marks are dropped.
    void setNeedsDisplayInRect(const UIWindow* window, CGRect rect);
    // The whole screen at device pixels, when anything was marked since the last call (or when
    // `force`).
    std::optional<kt8::gfx::Bitmap> renderIfNeeded(bool force = false);
    // Draws what was marked since the last call over `frame`, which keeps what it showed
    // elsewhere; it is made (or made again at a new size, and then drawn whole) only when it
    // must. Answers whether it drew; `drawn`, when given, is told where.
    bool renderIfNeeded(std::optional<kt8::gfx::Bitmap>& frame, kt8::gfx::Damage* drawn = nullptr);

    UIInterfaceOrientation interfaceOrientation() const;
    // Turns the interface: the screen takes the orientation's shape, the key window its bounds
    // (laying out again), and the keyboard, if the process has one, its size for the orientation.
    // A value that is no orientation is ignored.
    void setInterfaceOrientation(UIInterfaceOrientation orientation);

    // Lifecycle as the system drives it when the app leaves and comes back.
    void enterBackground();
    void enterForeground();
    void terminate();

private:
    // Lays the key window out, which may itself mark more; then whether anything is marked.
    bool needsFrame();
    Ref<NSObject> delegate_;
    Ref<UIWindow> keyWindow_;
    kt8::RunLoop runLoop_;
    std::map<int, Ref<UITouch>> touches_;
    // Marked areas of the key window, in its points, since the last frame.
    std::vector<CGRect> damage_;
    bool wholeScreenDamaged_ = true;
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
