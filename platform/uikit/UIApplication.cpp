#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIKeyInput.h"
#include "platform/uikit/UIScreen.h"
#include "platform/graphics/damage.h"
#include "platform/uikit/ViewRenderer.h"

KT8_OBJC_CLASS_IMPL(UIApplication, UIResponder)

namespace kt8 {

namespace {

class SteadyClock final : public RunLoopClock {
public:
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void sleepFor(double seconds) override {
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
};

}  // namespace

std::shared_ptr<RunLoopClock> steadyClock() {
    static const std::shared_ptr<RunLoopClock> clock = std::make_shared<SteadyClock>();
    return clock;
}

void TimerHandle::cancel() {
    if (state_) state_->work = nullptr;
}

bool TimerHandle::isPending() const { return state_ && state_->work; }

}  // namespace kt8

UIApplication* UIApplication::sharedApplication() {
    static UIApplication* app = [] {
        UIApplication* a = alloc();
        a->makeImmortal();
        return a;
    }();
    return app;
}

UIApplicationDelegate* UIApplication::delegate() const { return dynamic_cast<UIApplicationDelegate*>(delegate_.get()); }

void UIApplication::performOnMainThread(std::function<void()> work) {
    if (work) deferred_.push_back(std::move(work));
}

kt8::TimerHandle UIApplication::performAfter(double seconds, std::function<void()> work) {
    if (!work) return {};
    const double delay = seconds > 0 ? seconds : 0;  // false for NaN too
    auto state = std::make_shared<kt8::TimerHandle::State>(kt8::TimerHandle::State{std::move(work)});
    timers_.emplace(std::make_pair(clock_->now() + delay, timersSet_++), state);
    return kt8::TimerHandle(state);
}

std::optional<double> UIApplication::secondsUntilNextTimer() const {
    for (const auto& [key, state] : timers_)
        if (state->work) return std::max(0.0, key.first - clock_->now());
    return std::nullopt;
}

void UIApplication::setClock(std::shared_ptr<kt8::RunLoopClock> clock) {
    if (!clock) clock = kt8::steadyClock();
    const double before = clock_->now(), after = clock->now();
    decltype(timers_) moved;
    for (auto& [key, state] : timers_)
        moved.emplace(std::make_pair(key.first - before + after, key.second), std::move(state));
    timers_ = std::move(moved);
    clock_ = std::move(clock);
}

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
        for (UIView* v = view; v; v = v->superview())
            for (const Ref<UIGestureRecognizer>& r : v->gestureRecognizers())
                if (r->isEnabled()) watching.push_back(r);
        touch->setGestureRecognizers(std::move(watching));
        found = touches_.emplace(finger, touch).first;
    } else {
        if (found == touches_.end()) return;
        found->second->update(phase, windowPoint);
    }
    for (auto& [otherFinger, other] : touches_)
        if (otherFinger != finger && other->phase() != UITouchPhaseEnded && other->phase() != UITouchPhaseCancelled)
            other->update(UITouchPhaseStationary, other->locationInView(nullptr));

    Ref<UIEvent> event = adopt(UIEvent::alloc());
    std::vector<Ref<UITouch>> all;
    for (auto& entry : touches_) all.push_back(entry.second);
    event->setTouches(std::move(all));
    window->sendEvent(event.get());
    if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled) touches_.erase(finger);
}

bool UIApplication::runPendingWork() {
    const double now = clock_->now();
    const std::uint64_t setBeforeTurn = timersSet_;
    bool changed = false;
    for (;;) {
        if (!deferred_.empty()) {
            NSAutoreleasePool pool;
            auto work = std::move(deferred_.front());
            deferred_.pop_front();
            work();
            changed = true;
            continue;
        }
        auto due = timers_.begin();
        while (due != timers_.end() && due->first.first <= now &&
               (!due->second->work || due->first.second >= setBeforeTurn)) {
            if (due->second->work)
                ++due;
            else
                due = timers_.erase(due);
        }
        if (due == timers_.end() || due->first.first > now) break;
        NSAutoreleasePool pool;
        const auto work = std::exchange(due->second->work, nullptr);
        timers_.erase(due);
        work();
        changed = true;
    }
    if (keyWindow_) keyWindow_->layoutIfNeeded();
    return changed;
}

void UIApplication::setNeedsDisplayInRect(const UIWindow* window, CGRect rect) {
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
    if (!needsFrame() && !(force && keyWindow_)) return std::nullopt;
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
    if (wholeScreenDamaged_ || !frame || frame->width() != width || frame->height() != height) {
        damage.addAll();
    } else {
        for (const CGRect& r : damage_) {
            damage.add({double((r.origin.x - bounds.origin.x) * scale), double((r.origin.y - bounds.origin.y) * scale),
                        double(r.size.width * scale), double(r.size.height * scale)});
        }
    }
    damage_.clear();
    wholeScreenDamaged_ = false;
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
        NSAutoreleasePool pool;
        if (const Ref<NSObject> delegate = adopt(class_createInstance(objc_getClass(delegateClassName))))
            app->setDelegate(delegate);
        if (UIApplicationDelegate* d = app->delegate()) {
            d->application(app, nullptr);
            d->applicationDidBecomeActive(app);
        }
    }
    app->runPendingWork();
    const int status = frontEnd->run(*app);
    app->terminate();
    return status;
}
