/*
 * Runs the state machine and the list of fingers behind a gesture. The touch methods here only
 * maintain that list; deciding when a gesture steps is left to callers of setState, which checks
 * the move against the table in allowed and then tells the targets. The private bridge uses the
 * same path when another recogniser wins.
 */
#include "platform/uikit/UIGestureRecognizer+Private.h"

#include <algorithm>

#include "platform/uikit/UIView.h"

KT8_OBJC_CLASS_IMPL(UIGestureRecognizer, NSObject)

UIGestureRecognizer* UIGestureRecognizer::initWithTarget(id target, SEL action) {
    addTarget(target, action);
    return this;
}

void UIGestureRecognizer::addTarget(id target, SEL action) {
    if (target && action) targets_.push_back({target, action});
}

NSUInteger UIGestureRecognizer::numberOfTouches() const { return static_cast<NSUInteger>(touches_.size()); }

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    // Leaves early because the average below divides by the number of touches. Fingers at (10, 20)
    // and (30, 40) give (20, 30).
    if (touches_.empty()) return CGPointZero;
    CGFloat x = 0, y = 0;
    for (const UITouch* touch : touches_) {
        const CGPoint p = touch->locationInView(view);
        x += p.x;
        y += p.y;
    }
    const CGFloat n = CGFloat(touches_.size());
    return CGPointMake(x / n, y / n);
}

void UIGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) { trackTouches(touches); }
void UIGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) { forgetTouches(touches); }
void UIGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent*) { forgetTouches(touches); }

void UIGestureRecognizer::reset() {
    // Set directly, since the table has no step back to possible and setState would refuse it. No
    // action is sent; targets and view stay.
    state_ = UIGestureRecognizerStatePossible;
    touches_.clear();
}

void UIGestureRecognizer::trackTouches(const UITouchSet& touches) {
    // Each finger is listed once, or numberOfTouches and the average location would count it
    // twice.
    for (UITouch* touch : touches)
        if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) touches_.push_back(touch);
}

void UIGestureRecognizer::forgetTouches(const UITouchSet& touches) {
    // The list holds bare pointers, so a lifted finger must leave it before its touch object goes.
    std::erase_if(touches_, [&](UITouch* t) { return std::find(touches.begin(), touches.end(), t) != touches.end(); });
}

namespace {
bool allowed(UIGestureRecognizerState from, UIGestureRecognizerState to) {
    switch (from) {
    case UIGestureRecognizerStatePossible:
        // A gesture without a middle, such as a tap, may go straight to ended. Cancelled is not
        // allowed from here, as nothing has begun.
        return to == UIGestureRecognizerStateBegan || to == UIGestureRecognizerStateFailed ||
               to == UIGestureRecognizerStateEnded;
    case UIGestureRecognizerStateBegan:
    case UIGestureRecognizerStateChanged:
        // Changed may follow changed, so each further movement can send the actions again.
        return to == UIGestureRecognizerStateChanged || to == UIGestureRecognizerStateEnded ||
               to == UIGestureRecognizerStateCancelled;
    default: return false;  // ended, cancelled and failed leave only through reset
    }
}
}  // namespace

bool UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    if (!allowed(state_, state)) return false;
    state_ = state;
    // A failure is silent: the state moves but no target hears of it.
    if (state == UIGestureRecognizerStateFailed) return true;
    const Ref<UIGestureRecognizer> keep(this);  // an action may remove the recogniser from its view
    // Copied because an action may add targets while the loop runs.
    const auto targets = targets_;
    for (const kt8::TargetAction& t : targets) t.sendFrom(this);
    return true;
}

void UIGestureRecognizerPrivate::preventedByOtherRecognizer(UIGestureRecognizer* recognizer) {
    if (recognizer->state_ == UIGestureRecognizerStatePossible)
        recognizer->setState(UIGestureRecognizerStateFailed);
    else
        recognizer->setState(UIGestureRecognizerStateCancelled);
}
