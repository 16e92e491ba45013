#pragma once
// The platform's side of gesture recognisers: the view that owns them and the window that
// arbitrates between them.
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"

struct UIGestureRecognizerPrivate {
    // Set by UIView::addGestureRecognizer; the view owns the recogniser, the recogniser does not
    // keep its view.
    static void attachToView(UIGestureRecognizer* recognizer, UIView* view) { recognizer->view_ = view; }
    // Another recogniser took the gesture: a possible one fails, one under way is cancelled.
    static void preventedByOtherRecognizer(UIGestureRecognizer* recognizer);
    // Steps a recogniser's gesture from outside, as a replay of a recorded gesture does.
    static bool setState(UIGestureRecognizer* recognizer, UIGestureRecognizerState state) {
        return recognizer->setState(state);
    }
    // The window drops lifted fingers even from recognisers that no longer hear touches.
    static void forgetTouches(UIGestureRecognizer* recognizer, const UITouchSet& touches) {
        recognizer->forgetTouches(touches);
    }
};
