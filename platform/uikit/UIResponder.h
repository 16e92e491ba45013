#pragma once
// Objects that take touches, and the touches themselves.
#include <vector>

#include "platform/cg/CGGeometry.h"
#include "platform/runtime/runtime.h"

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum UITouchPhase : NSInteger {
    UITouchPhaseBegan,
    UITouchPhaseMoved,
    UITouchPhaseStationary,
    UITouchPhaseEnded,
    UITouchPhaseCancelled,
};

// One finger on the screen, from the moment it comes down until it lifts.
class UITouch : public NSObject {
    KT8_OBJC_CLASS(UITouch)
public:
    ~UITouch() override;
    UITouchPhase phase() const { return phase_; }
    // The view the finger came down on; it keeps the touch for its whole life.
    UIView* view() const { return view_.get(); }
    UIWindow* window() const { return window_; }
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;

    // Set by the application as the finger moves.
    void update(UITouchPhase phase, CGPoint windowPoint);
    void begin(UIWindow* window, UIView* view, CGPoint windowPoint);
    const std::vector<Ref<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    void setGestureRecognizers(std::vector<Ref<UIGestureRecognizer>> recognizers);
    // Once a recogniser takes the gesture, the view hears no more of this touch.
    bool isWithheldFromView() const { return withheldFromView_; }
    void withholdFromView() { withheldFromView_ = true; }

private:
    UITouchPhase phase_ = UITouchPhaseBegan;
    Ref<UIView> view_;
    UIWindow* window_ = nullptr;
    CGPoint location_, previous_;
    std::vector<Ref<UIGestureRecognizer>> recognizers_;
    bool withheldFromView_ = false;
};

using UITouchSet = std::vector<UITouch*>;

// The touches of one moment: every finger on the screen, changed or not.
class UIEvent : public NSObject {
    KT8_OBJC_CLASS(UIEvent)
public:
    const std::vector<Ref<UITouch>>& allTouches() const { return touches_; }
    void setTouches(std::vector<Ref<UITouch>> touches) { touches_ = std::move(touches); }
    UITouchSet touchesForView(const UIView* view) const;

private:
    std::vector<Ref<UITouch>> touches_;
};

class UIResponder : public NSObject {
    KT8_OBJC_CLASS(UIResponder)
public:
    virtual UIResponder* nextResponder() const { return nullptr; }

    // The first responder of a window is the one that typing goes to. Responders that take typed
    // text answer YES here; the others cannot become it.
    virtual BOOL canBecomeFirstResponder() const { return NO; }
    // Makes this its window's first responder, after the one before it resigned; the keyboard
    // comes up for it when it takes typed text. NO when it cannot be one or is in no window.
    BOOL becomeFirstResponder();
    // Gives up being the first responder; the keyboard goes down. YES when it is not one either.
    BOOL resignFirstResponder();
    BOOL isFirstResponder() const;

    // Each passes the touches up the responder chain unless overridden.
    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);

protected:
    // The window whose first responder this can be: a view's own; none for other responders.
    virtual UIWindow* windowForFirstResponder() const { return nullptr; }
};
