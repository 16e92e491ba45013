#pragma once
// A pan: fingers dragged across the view. It begins once they have moved far enough to be a
// drag, and reports the whole movement since they came down.
#include "platform/uikit/UIGestureRecognizer.h"

class UIPanGestureRecognizer : public UIGestureRecognizer {
    KT8_OBJC_CLASS(UIPanGestureRecognizer)
public:
    NSUInteger minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(NSUInteger count) { minimumTouches_ = count; }
    NSUInteger maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(NSUInteger count) { maximumTouches_ = count; }

    // The movement of the fingers' centre since they came down, as a vector in `view`'s
    // coordinates (the window's when null).
    CGPoint translationInView(const UIView* view) const;
    // Makes the translation read `translation` in `view` from here on.
    void setTranslation(CGPoint translation, const UIView* view);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    CGPoint centroid() const;
    CGPoint translation() const;
    // Folds the movement so far into `carried_` before the set of fingers changes; `origin_` is
    // taken again from the new set, so the translation stays continuous.
    void rebase();
    void lift(const UITouchSet& touches, UIGestureRecognizerState endState);

    NSUInteger minimumTouches_ = 1;
    NSUInteger maximumTouches_ = NSUInteger(-1);
    CGPoint carried_;  // translation made by earlier sets of fingers, in window coordinates
    CGPoint origin_;   // centre of the current set of fingers when it formed
};
