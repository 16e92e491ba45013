/*
 * Holds the application object and the start-up that drives it. UIApplicationMain picks a front
 * end, creates the delegate, runs one turn of pending work and hands control to the front end
 * until it returns. Touches go to the key window as events that carry every finger now down.
 * Changed areas gather in damage_, or as one whole-screen flag, until a render call lays the
 * window out, clears them and draws.
 */
#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIKeyInput.h"
#include "platform/uikit/UIScreen.h"
#include "platform/graphics/damage.h"
#include "platform/uikit/ViewRenderer.h"

KT8_OBJC_CLASS_IMPL(UIApplication, UIResponder)

UIApplication* UIApplication::sharedApplication() {
    // The initialiser runs once, and making the object immortal keeps a stray release from
    // destroying what every caller shares.
    static UIApplication* app = [] {
        UIApplication* a = alloc();
        a->makeImmortal();
        return a;
    }();
    return app;
}

// Null when the delegate object is not a UIApplicationDelegate, which is why callers test the
// result.
UIApplicationDelegate* UIApplication::delegate() const { return dynamic_cast<UIApplicationDelegate*>(delegate_.get()); }

void UIApplication::performOnMainThread(std::function<void()> work) { runLoop_.defer(std::move(work)); }

kt8::TimerHandle UIApplication::performAfter(double seconds, std::function<void()> work) {
    return runLoop_.after(seconds, std::move(work));
}

std::optional<double> UIApplication::secondsUntilNextTimer() const { return runLoop_.secondsUntilNextTimer(); }

void UIApplication::setClock(std::shared_ptr<kt8::RunLoopClock> clock) { runLoop_.setClock(std::move(clock)); }

void UIApplication::touch(int finger, UITouchPhase phase, CGPoint windowPoint) {
    UIWindow* window = keyWindow_.get();
    if (!window) return;
    NSAutoreleasePool pool;
    auto found = touches_.find(finger);
    if (phase == UITouchPhaseBegan) {
        if (found != touches_.end()) return;  // a finger is either down or not
        Ref<UITouch> touch = adopt(UITouch::alloc());
        UIView* view = window->hitTest(window->convertPointFromWindow(windowPoint), nullptr);
        touch->begin(window, view, windowPoint);
        std::vector<Ref<UIGestureRecognizer>> watching;
        // Recognisers are collected once, from the touched view up through its superviews, and
        // stay with the touch until it ends. One that is disabled when the finger lands is left
        // out of that touch.
        for (UIView* v = view; v; v = v->superview())
            for (const Ref<UIGestureRecognizer>& r : v->gestureRecognizers())
                if (r->isEnabled()) watching.push_back(r);
        touch->setGestureRecognizers(std::move(watching));
        found = touches_.emplace(finger, touch).first;
    } else {
        if (found == touches_.end()) return;
        found->second->update(phase, windowPoint);
    }
    // One call reports one finger. The others are marked stationary where they stand, or a finger
    // that moved in an earlier event would still read as moving in this one.
    for (auto& [otherFinger, other] : touches_)
        if (otherFinger != finger && other->phase() != UITouchPhaseEnded && other->phase() != UITouchPhaseCancelled)
            other->update(UITouchPhaseStationary, other->locationInView(nullptr));

    Ref<UIEvent> event = adopt(UIEvent::alloc());
    std::vector<Ref<UITouch>> all;
    for (auto& entry : touches_) all.push_back(entry.second);
    event->setTouches(std::move(all));
    window->sendEvent(event.get());
    // A lifted finger is dropped after the event is sent, so handlers still find its touch there;
    // the same number can then begin a new one.
    if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled) touches_.erase(finger);
}

bool UIApplication::runPendingWork() {
    const bool changed = runLoop_.turn();
    // Layout follows the turn because the work may have changed views. It runs even when no work
    // did, and the answer speaks of the work alone.
    if (keyWindow_) keyWindow_->layoutIfNeeded();
    return changed;
}

void UIApplication::setNeedsDisplayInRect(const UIWindow* window, CGRect rect) {
    // Other windows are ignored, and once the whole screen is damaged further rectangles would add
    // nothing.
    if (window == keyWindow_.get() && !wholeScreenDamaged_) damage_.push_back(rect);
}

bool UIApplication::needsFrame() {
    if (!keyWindow_) return false;
    // Layout may itself change what is shown (a bar taking a new title); this frame shows it.
    keyWindow_->layoutIfNeeded();
    return wholeScreenDamaged_ || !damage_.empty();
}

std::optional<kt8::gfx::Bitmap> UIApplication::renderIfNeeded(bool force) {
    NSAutoreleasePool pool;
    // needsFrame is asked first even when forced, as it also brings the layout up to date.
    if (!needsFrame() && !(force && keyWindow_)) return std::nullopt;
    // Cleared before drawing, so damage reported while drawing counts towards the next frame.
    damage_.clear();
    wholeScreenDamaged_ = false;
    return kt8::renderView(keyWindow_.get(), UIScreen::mainScreen()->scale());
}

bool UIApplication::renderIfNeeded(std::optional<kt8::gfx::Bitmap>& frame, kt8::gfx::Damage* drawn) {
    NSAutoreleasePool pool;
    if (!needsFrame()) return false;
    const CGFloat scale = UIScreen::mainScreen()->scale();
    const CGRect bounds = keyWindow_->bounds();
    const auto width = static_cast<int>(std::lround(double(bounds.size.width * scale)));
    const auto height = static_cast<int>(std::lround(double(bounds.size.height * scale)));
    kt8::gfx::Damage damage(width, height);
    // A partial redraw builds on the pixels already in frame, so a missing bitmap or one of
    // another size has to be drawn whole.
    if (wholeScreenDamaged_ || !frame || frame->width() != width || frame->height() != height) {
        damage.addAll();
    } else {
        for (const CGRect& r : damage_) {
            // Window points become bitmap pixels: with bounds at the origin and a scale of 2, a
            // rectangle at 10, 20 of 30 by 40 becomes 20, 40 of 60 by 80.
            damage.add({double((r.origin.x - bounds.origin.x) * scale), double((r.origin.y - bounds.origin.y) * scale),
                        double(r.size.width * scale), double(r.size.height * scale)});
        }
    }
    damage_.clear();
    wholeScreenDamaged_ = false;
    // One rectangle with the bitmap's full area takes the whole-view path, which accepts an empty
    // frame. The partial path dereferences frame and relies on the check above having ruled that
    // out.
    const bool whole = damage.rects().size() == 1 && damage.area() == std::size_t(width) * std::size_t(height);
    const bool done = whole ? kt8::renderViewInto(keyWindow_.get(), scale, frame)
                            : kt8::renderViewDamage(keyWindow_.get(), scale, *frame, damage);
    if (done && drawn) *drawn = damage;
    return done;
}

UIInterfaceOrientation UIApplication::interfaceOrientation() const { return kt8::screenOrientation(); }

void UIApplication::setInterfaceOrientation(UIInterfaceOrientation orientation) {
    if (orientation < UIInterfaceOrientationPortrait || orientation > UIInterfaceOrientationLandscapeLeft) return;
    if (orientation == interfaceOrientation()) return;
    // The screen turns first, as the window then takes its bounds from it; the keyboard is told
    // once both are in place.
    kt8::setScreenOrientation(orientation);
    if (keyWindow_) keyWindow_->setFrame(UIScreen::mainScreen()->bounds());
    if (kt8::KeyboardService* keyboard = kt8::keyboardService()) keyboard->interfaceDidTurn(orientation);
    setNeedsDisplay();
}

void UIApplication::enterBackground() {
    if (UIApplicationDelegate* d = delegate()) {
        d->applicationWillResignActive(this);
        d->applicationDidEnterBackground(this);
    }
}

void UIApplication::enterForeground() {
    if (UIApplicationDelegate* d = delegate()) {
        d->applicationWillEnterForeground(this);
        d->applicationDidBecomeActive(this);
    }
    // The device may have let go of what the app showed before it left.
    setNeedsDisplay();
}

void UIApplication::terminate() {
    if (UIApplicationDelegate* d = delegate()) d->applicationWillTerminate(this);
}

namespace kt8 {

namespace {
std::map<std::string, FrontEndFactory>& frontEnds() {
    // Created on first use, so a front end may register itself from a static initialiser whatever
    // order those run in.
    static std::map<std::string, FrontEndFactory> registry;
    return registry;
}
std::unique_ptr<FrontEnd>& chosenFrontEnd() {
    static std::unique_ptr<FrontEnd> chosen;
    return chosen;
}
}  // namespace

void registerFrontEnd(const std::string& name, FrontEndFactory factory) { frontEnds()[name] = std::move(factory); }
void setFrontEnd(std::unique_ptr<FrontEnd> frontEnd) { chosenFrontEnd() = std::move(frontEnd); }

}  // namespace kt8

int UIApplicationMain(int, char**, const char*, const char* delegateClassName) {
    // A front end set in code wins over the environment variable. It is moved out, so this
    // function owns it until it returns.
    std::unique_ptr<kt8::FrontEnd> frontEnd = std::move(kt8::chosenFrontEnd());
    if (!frontEnd) {
        const char* name = std::getenv("KT8_FRONTEND");
        auto found = kt8::frontEnds().find(name ? name : "");
        if (found == kt8::frontEnds().end()) {
            std::cerr << "UIApplicationMain: no front end " << (name ? name : "(KT8_FRONTEND unset)") << "\n";
            return 1;
        }
        frontEnd = found->second();
    }
    frontEnd->prepare();

    UIApplication* app = UIApplication::sharedApplication();
    {
        // This pool closes before the first turn, so objects autoreleased during launch do not
        // linger for the whole run.
        NSAutoreleasePool pool;
        if (const Ref<NSObject> delegate = adopt(class_createInstance(objc_getClass(delegateClassName))))
            app->setDelegate(delegate);
        if (UIApplicationDelegate* d = app->delegate()) {
            d->application(app, nullptr);
            d->applicationDidBecomeActive(app);
        }
    }
    // Runs what the delegate deferred while launching and lays out its window before the front end
    // takes over.
    app->runPendingWork();
    const int status = frontEnd->run(*app);
    app->terminate();
    return status;
}
