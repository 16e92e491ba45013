/*
 * Turns touches into highlight changes and control events, and sends the actions registered for
 * them. The touch handlers set the highlight before sending, so an action already sees the new
 * state.
 */
#include "platform/uikit/UIControl.h"

KT8_OBJC_CLASS_IMPL(UIControl, UIView)

void UIControl::addTarget(id target, SEL action, NSUInteger controlEvents) {
    // Adding the same pair twice keeps two registrations, and the action is then sent twice.
    if (!action) return;
    registrations_.push_back({{target, action}, controlEvents});
}

void UIControl::removeTarget(id target, SEL action, NSUInteger controlEvents) {
    std::erase_if(registrations_, [&](Registration& r) {
        // A null action matches every action of the target. Only the given events are cleared: a
        // mask of 1 | 64 loses 64 and stays registered for 1.
        if (r.targetAction.target.get() != target || (action && r.targetAction.action != action)) return false;
        r.events &= ~controlEvents;
        return r.events == 0;
    });
}

void UIControl::sendActionsForControlEvents(NSUInteger controlEvents) {
    const Ref<UIControl> keep(this);  // an action may release the control
    // Loops over a copy, as an action may add or remove targets. One removed during the round is
    // still sent its action this time.
    const auto registrations = registrations_;
    for (const Registration& r : registrations)
        if (r.events & controlEvents) r.targetAction.sendFrom(this);
}

NSUInteger UIControl::state() const {
    NSUInteger s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

// A disabled control answers null for its subviews too, so nothing inside it is hit.
UIView* UIControl::hitTest(CGPoint point, UIEvent* event) { return enabled_ ? UIView::hitTest(point, event) : nullptr; }

void UIControl::touchesBegan(const UITouchSet&, UIEvent*) {
    setState(highlighted_, YES);
    sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent*) {
    // Sliding off drops the highlight and sliding back restores it, without sending any event.
    if (!touches.empty())
        setState(highlighted_, pointInside(touches.front()->locationInView(this), nullptr) ? YES : NO);
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent*) {
    setState(highlighted_, NO);
    const bool inside = !touches.empty() && pointInside(touches.front()->locationInView(this), nullptr);
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const UITouchSet&, UIEvent*) {
    setState(highlighted_, NO);
    sendActionsForControlEvents(UIControlEventTouchCancel);
}
