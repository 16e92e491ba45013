#include "platform/uikit/UIApplication.h"

#include <cstdlib>
#include <iostream>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/ViewRenderer.h"

KT8_OBJC_CLASS_IMPL(UIApplication, UIResponder)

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
    dirty_ = true;
}

bool UIApplication::runPendingWork() {
    bool changed = false;
    while (!deferred_.empty()) {
        NSAutoreleasePool pool;
        auto work = std::move(deferred_.front());
        deferred_.pop_front();
        work();
        changed = true;
    }
    if (keyWindow_) keyWindow_->layoutIfNeeded();
    dirty_ = dirty_ || changed;
    return changed;
}

std::optional<kt8::gfx::Bitmap> UIApplication::renderIfNeeded(bool force) {
    if (!keyWindow_) return std::nullopt;
    NSAutoreleasePool pool;
    // Layout may itself ask for a frame (a bar taking a new title); this frame shows it.
    keyWindow_->layoutIfNeeded();
    if (!(dirty_ || force)) return std::nullopt;
    dirty_ = false;
    return kt8::renderView(keyWindow_.get(), UIScreen::mainScreen()->scale());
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
    dirty_ = true;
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
        if (NSObject* delegate = class_createInstance(objc_getClass(delegateClassName))) {
            app->setDelegate(delegate);
            delegate->release();
        }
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
