#pragma once
// Gesture recognisers: they watch the touches that begin on their view and send their actions
// at every step of a gesture.
#include <vector>

#include "platform/uikit/TargetAction.h"
#include "platform/uikit/UIResponder.h"

enum UIGestureRecognizerState : NSInteger {
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

class UIGestureRecognizer : public NSObject {
    KT8_OBJC_CLASS(UIGestureRecognizer)
public:
    UIGestureRecognizer* initWithTarget(id target, SEL action);
    void addTarget(id target, SEL action);

    UIGestureRecognizerState state() const { return state_; }
    UIView* view() const { return view_.get(); }
    BOOL isEnabled() const { return enabled_; }
    void setEnabled(BOOL enabled) { enabled_ = enabled; }
    NSUInteger numberOfTouches() const;
    CGPoint locationInView(const UIView* view) const;

    // Touches of this recogniser's view (or a view inside it), as the application delivers them.
    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);
    // Back to the possible state, with the gesture's totals cleared.
    virtual void reset();

protected:
    // Moves to `state` if the transition table allows it, sending the actions for a step of
    // the gesture; answers whether it moved. A recogniser drives its own gesture with it.
    bool setState(UIGestureRecognizerState state);
    const std::vector<UITouch*>& trackedTouches() const { return touches_; }
    void trackTouches(const UITouchSet& touches);
    void forgetTouches(const UITouchSet& touches);

private:
    // What the view and the window do with a recogniser: UIGestureRecognizer+Private.h.
    friend struct UIGestureRecognizerPrivate;

    std::vector<kt8::TargetAction> targets_;
    std::vector<UITouch*> touches_;  // owned by the event while on screen
    WeakRef<UIView> view_;
    UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
    BOOL enabled_ = YES;
};
