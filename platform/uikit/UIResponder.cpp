/*
 * Stores touches in window coordinates, passes unhandled ones along the responder chain, and moves
 * first responder status between objects. The window holds the current first responder; becoming
 * one makes the previous holder resign first, and both steps notify the keyboard service when the
 * responder implements UIKeyInput. The service is a process-wide pointer that may be null.
 */
#include "platform/uikit/UIResponder.h"

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIKeyInput.h"
#include "platform/uikit/UIWindow.h"

KT8_OBJC_CLASS_IMPL(UITouch, NSObject)
KT8_OBJC_CLASS_IMPL(UIEvent, NSObject)
KT8_OBJC_CLASS_IMPL(UIResponder, NSObject)

UITouch::~UITouch() = default;

void UITouch::setGestureRecognizers(std::vector<Ref<UIGestureRecognizer>> recognizers) {
    recognizers_ = std::move(recognizers);
}

void UITouch::begin(UIWindow* window, UIView* view, CGPoint windowPoint) {
    window_ = window;
    view_ = view;
    phase_ = UITouchPhaseBegan;
    // Both points start equal, so a new touch shows no movement.
    location_ = previous_ = windowPoint;
}

void UITouch::update(UITouchPhase phase, CGPoint windowPoint) {
    phase_ = phase;
    // Saved before location_ is overwritten. An update at an unchanged point therefore makes both
    // equal.
    previous_ = location_;
    location_ = windowPoint;
}

CGPoint UITouch::locationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(location_) : location_;
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(previous_) : previous_;
}

// Matches the exact view, not its subviews. The pointers are not owned; the event's references
// keep the touches alive.
UITouchSet UIEvent::touchesForView(const UIView* view) const {
    UITouchSet out;
    for (const Ref<UITouch>& touch : touches_)
        if (touch->view() == view) out.push_back(touch.get());
    return out;
}

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    // The chain ends silently where there is no next responder.
    if (UIResponder* next = nextResponder()) next->touchesBegan(touches, event);
}
void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesMoved(touches, event);
}
void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesEnded(touches, event);
}
void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesCancelled(touches, event);
}

BOOL UIResponder::isFirstResponder() const {
    const UIWindow* window = windowForFirstResponder();
    return window && window->firstResponder() == this ? YES : NO;
}

BOOL UIResponder::becomeFirstResponder() {
    UIWindow* window = windowForFirstResponder();
    if (!canBecomeFirstResponder() || !window) return NO;
    // Already first: the keyboard isn't notified a second time.
    if (window->firstResponder() == this) return YES;
    // Guards against the previous responder's resignation releasing this object.
    const Ref<UIResponder> keep(this);
    // Resigning clears the window's slot and sends keyInputDidEnd, so the service hears the old
    // input end before the new one begins.
    if (UIResponder* previous = window->firstResponder()) previous->resignFirstResponder();
    window->setFirstResponder(this);
    if (kt8::KeyboardService* keyboard = kt8::keyboardService(); keyboard && dynamic_cast<UIKeyInput*>(this))
        keyboard->keyInputDidBegin(this);
    return YES;
}

BOOL UIResponder::resignFirstResponder() {
    UIWindow* window = windowForFirstResponder();
    // Not being first counts as success, and the window's actual first responder is left alone.
    if (!window || window->firstResponder() != this) return YES;
    const Ref<UIResponder> keep(this);  // the window's reference may be the last one
    // Cleared before the service is told, so isFirstResponder already answers NO inside
    // keyInputDidEnd.
    window->setFirstResponder(nullptr);
    if (kt8::KeyboardService* keyboard = kt8::keyboardService(); keyboard && dynamic_cast<UIKeyInput*>(this))
        keyboard->keyInputDidEnd(this);
    return YES;
}

namespace kt8 {

namespace {
// A function-local static is initialised on first use, so the slot is ready even for calls made
// during static initialisation.
KeyboardService*& installedKeyboardService() {
    static KeyboardService* service = nullptr;
    return service;
}
}  // namespace

// Stores the bare pointer without owning it: the service must outlive its installation, and null
// uninstalls it.
void setKeyboardService(KeyboardService* service) { installedKeyboardService() = service; }
KeyboardService* keyboardService() { return installedKeyboardService(); }

}  // namespace kt8
