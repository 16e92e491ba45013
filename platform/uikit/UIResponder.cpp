#include "platform/uikit/UIResponder.h"

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"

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
    location_ = previous_ = windowPoint;
}

void UITouch::update(UITouchPhase phase, CGPoint windowPoint) {
    phase_ = phase;
    previous_ = location_;
    location_ = windowPoint;
}

CGPoint UITouch::locationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(location_) : location_;
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(previous_) : previous_;
}

UITouchSet UIEvent::touchesForView(const UIView* view) const {
    UITouchSet out;
    for (const Ref<UITouch>& touch : touches_)
        if (touch->view() == view) out.push_back(touch.get());
    return out;
}

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event) {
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
