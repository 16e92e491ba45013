#include "platform/uikit/TwoFingerGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

KT8_OBJC_CLASS_IMPL(TwoFingerGestureRecognizer, UIGestureRecognizer)

namespace {

struct Pair {
    double dx, dy;
    double distance() const { return std::hypot(dx, dy); }
    double angle() const { return std::atan2(dy, dx); }
};

// Window coordinates, in double precision whatever the data model, so that the totals keep the
// precision of the positions they come from.
Pair pairOf(const std::vector<UITouch*>& touches) {
    const CGPoint a = touches[0]->locationInView(nullptr);
    const CGPoint b = touches[1]->locationInView(nullptr);
    return {double(b.x) - double(a.x), double(b.y) - double(a.y)};
}

bool isUnderWay(UIGestureRecognizerState state) {
    return state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged;
}

bool touchesAny(const std::vector<UITouch*>& tracked, const UITouchSet& touches) {
    return std::any_of(touches.begin(), touches.end(),
                       [&](UITouch* t) { return std::find(tracked.begin(), tracked.end(), t) != tracked.end(); });
}

}  // namespace

double TwoFingerGestureRecognizer::spread() const {
    return referenceDistance_ > 0 ? lastDistance_ / referenceDistance_ : 1;
}

void TwoFingerGestureRecognizer::rebase() {
    turned_ = 0;
    if (paired()) {
        const Pair pair = pairOf(trackedTouches());
        referenceDistance_ = pair.distance();
        lastAngle_ = pair.angle();
    }
    lastDistance_ = referenceDistance_;
}

void TwoFingerGestureRecognizer::measure() {
    if (!paired()) return;
    // Fingers that came down on the same spot give no reference yet; the first spread does.
    if (referenceDistance_ <= 0) {
        rebase();
        return;
    }
    const Pair pair = pairOf(trackedTouches());
    lastDistance_ = pair.distance();
    const double angle = pair.angle();
    double step = angle - lastAngle_;
    // Between two events the line turns less than half a turn; a larger step is atan2 wrapping.
    if (step > std::numbers::pi) step -= 2 * std::numbers::pi;
    if (step < -std::numbers::pi) step += 2 * std::numbers::pi;
    turned_ += step;
    lastAngle_ = angle;
}

void TwoFingerGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) {
    // Fingers beyond the first two are not part of the gesture.
    for (UITouch* touch : touches) {
        if (paired()) return;
        trackTouches({touch});
        if (paired()) rebase();
    }
}

void TwoFingerGestureRecognizer::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (!paired() || !touchesAny(trackedTouches(), touches)) return;
    measure();
    if (isUnderWay(state()))
        setState(UIGestureRecognizerStateChanged);
    else if (hasMovedEnough())
        setState(UIGestureRecognizerStateBegan);
}

void TwoFingerGestureRecognizer::lift(const UITouchSet& touches, UIGestureRecognizerState endState) {
    if (!touchesAny(trackedTouches(), touches)) return;
    measure();  // where the finger lifted is the gesture's last position
    forgetTouches(touches);
    setState(isUnderWay(state()) ? endState : UIGestureRecognizerStateFailed);
}

void TwoFingerGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    lift(touches, UIGestureRecognizerStateEnded);
}

void TwoFingerGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent*) {
    lift(touches, UIGestureRecognizerStateCancelled);
}

void TwoFingerGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    referenceDistance_ = lastDistance_ = lastAngle_ = turned_ = 0;
}
