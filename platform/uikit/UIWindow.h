#pragma once
#include "platform/uikit/UIView.h"

class UIViewController;

// The app's window: the root of its view tree, and where touches enter it.
class UIWindow : public UIView {
    KT8_OBJC_CLASS(UIWindow)
public:
    UIWindow* initWithFrame(CGRect frame) { return static_cast<UIWindow*>(UIView::initWithFrame(frame)); }
    UIViewController* rootViewController() const { return root_.get(); }
    // The root's view fills the window and follows its size.
    void setRootViewController(UIViewController* controller);
    void makeKeyAndVisible();
    BOOL isKeyWindow() const;

    // Delivers the touches of one moment to the recognisers watching them and to their views.
    virtual void sendEvent(UIEvent* event);
    // A wheel turned over a window point: the innermost scroll view there that can still move
    // takes `delta` (content points, positive towards the content's end), else the next one out.
    // Answers whether any scroll view was under the point.
    bool scrollWheel(CGPoint windowPoint, CGPoint delta);

    // The responder typing goes to, set through the responders' own become/resign calls.
    UIResponder* firstResponder() const { return firstResponder_.get(); }
    // A view looks different while it is the one typing goes to (a caret, say): both the view
    // that leaves the role and the one that takes it are drawn again.
    void setFirstResponder(UIResponder* responder);

    // The part of the window the keyboard covers once it is up, empty while it is down. The
    // keyboard sets it; views that show text keep clear of it when they next lay out.
    CGRect keyboardFrame() const { return keyboardFrame_; }
    void setKeyboardFrame(CGRect frame);

private:
    Ref<UIViewController> root_;
    Ref<UIResponder> firstResponder_;
    CGRect keyboardFrame_ = CGRectZero;
};
