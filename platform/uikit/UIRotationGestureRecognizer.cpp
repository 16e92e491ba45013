#include "platform/uikit/UIRotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

KT8_OBJC_CLASS_IMPL(UIRotationGestureRecognizer, TwoFingerGestureRecognizer)

namespace {
// A few degrees: more than two resting fingers wobble, less than anyone turning on purpose.
constexpr double kRotationThreshold = 4 * std::numbers::pi / 180;
}  // namespace

CGFloat UIRotationGestureRecognizer::rotation() const { return CGFloat(base_ + turn()); }

void UIRotationGestureRecognizer::setRotation(CGFloat rotation) {
    base_ = rotation;
    rebase();
}

bool UIRotationGestureRecognizer::hasMovedEnough() const { return std::fabs(turn()) >= kRotationThreshold; }

void UIRotationGestureRecognizer::reset() {
    TwoFingerGestureRecognizer::reset();
    base_ = 0;
}
