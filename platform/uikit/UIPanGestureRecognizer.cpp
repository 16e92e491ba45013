/*
 * Measures a drag as carried_ plus the distance of the fingers' centre from origin_, all in window
 * coordinates, and converts to a view's space on request. Whenever a finger joins or leaves, the
 * movement so far is folded into carried_ and origin_ is taken again, so the result doesn't jump.
 * Moves take the state from possible to began and then changed; lift ends, cancels or fails it
 * once too few fingers remain.
 */
#include "platform/uikit/UIPanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIView.h"

KT8_OBJC_CLASS_IMPL(UIPanGestureRecognizer, UIGestureRecognizer)

namespace {

// How far the fingers travel before a touch becomes a drag; the travel still counts.
constexpr CGFloat kPanThreshold = 10;

// Vectors move between coordinate spaces without the translation part of the mapping.
CGAffineTransform linearPartToWindow(const UIView* view) {
    CGAffineTransform t = view ? view->transformToWindow() : CGAffineTransformIdentity;
    t.tx = t.ty = 0;
    return t;
}

bool isUnderWay(UIGestureRecognizerState state) {
    return state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged;
}

// True when at least one of the touches is tracked, so events made up of ignored extra fingers are
// skipped.
bool tracks(const std::vector<UITouch*>& tracked, const UITouchSet& touches) {
    return std::any_of(touches.begin(), touches.end(),
                       [&](UITouch* t) { return std::find(tracked.begin(), tracked.end(), t) != tracked.end(); });
}

}  // namespace

CGPoint UIPanGestureRecognizer::centroid() const { return locationInView(nullptr); }

CGPoint UIPanGestureRecognizer::translation() const {
    // Without fingers there is no centre to measure from, so what was carried is the whole answer.
    if (trackedTouches().empty()) return carried_;
    const CGPoint c = centroid();
    return CGPointMake(carried_.x + (c.x - origin_.x), carried_.y + (c.y - origin_.y));
}

void UIPanGestureRecognizer::rebase() { carried_ = translation(); }

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const {
    const CGAffineTransform t = linearPartToWindow(view);
    // A view scaled to zero has no inverse mapping and reads zero. In a view drawn at twice its
    // size, a window drag of (30, 0) reads (15, 0).
    if (!CGAffineTransformIsInvertible(t)) return CGPointZero;
    return CGPointApplyAffineTransform(translation(), CGAffineTransformInvert(t));
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view) {
    carried_ = CGPointApplyAffineTransform(translation, linearPartToWindow(view));
    // Taken afresh so that movement made before this call isn't added on top of the new value.
    origin_ = centroid();
}

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (UITouch* touch : touches) {
        if (numberOfTouches() < maximumTouches_) {
            // The order matters. A finger moved from x = 100 to 120 carries 20; when a second
            // lands at 160 the centre becomes 140, which is the new origin, and the translation
            // stays 20. With the old origin it would leap to 40.
            rebase();
            trackTouches({touch});
            origin_ = centroid();
        } else if (state() == UIGestureRecognizerStatePossible) {
            // Too many fingers for this pan: it is some other gesture. Once under way, the
            // extra fingers are simply not part of it.
            setState(UIGestureRecognizerStateFailed);
            return;
        }
    }
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (!tracks(trackedTouches(), touches)) return;
    if (isUnderWay(state())) {
        setState(UIGestureRecognizerStateChanged);
        return;
    }
    const CGPoint t = translation();
    // A movement of (6, 8) is exactly 10 long and begins the pan. With too few fingers down the
    // travel still adds up, but the pan waits for the others.
    if (numberOfTouches() >= minimumTouches_ && std::hypot(t.x, t.y) >= kPanThreshold)
        setState(UIGestureRecognizerStateBegan);
}

void UIPanGestureRecognizer::lift(const UITouchSet& touches, UIGestureRecognizerState endState) {
    if (!tracks(trackedTouches(), touches)) return;
    rebase();  // the lifting fingers' last movement still counts
    // Must follow rebase, which needs the lifting fingers in the centre.
    forgetTouches(touches);
    origin_ = centroid();
    // A cancel finishes the pan even with fingers left; the zero test covers a minimum of 0.
    const bool over =
        endState == UIGestureRecognizerStateCancelled || numberOfTouches() == 0 || numberOfTouches() < minimumTouches_;
    // A pan that never began fails instead of reporting an end.
    if (over) setState(isUnderWay(state()) ? endState : UIGestureRecognizerStateFailed);
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    lift(touches, UIGestureRecognizerStateEnded);
}

void UIPanGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent*) {
    lift(touches, UIGestureRecognizerStateCancelled);
}

void UIPanGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    carried_ = origin_ = CGPointZero;
}
