#include "platform/uikit/UIPinchGestureRecognizer.h"

#include <cmath>

KT8_OBJC_CLASS_IMPL(UIPinchGestureRecognizer, TwoFingerGestureRecognizer)

namespace {
// A relative change of the fingers' distance that no steady two-finger touch makes by accident.
constexpr double kPinchThreshold = 0.04;
}  // namespace

CGFloat UIPinchGestureRecognizer::scale() const { return CGFloat(base_ * spread()); }

void UIPinchGestureRecognizer::setScale(CGFloat scale) {
    base_ = scale;
    rebase();
}

bool UIPinchGestureRecognizer::hasMovedEnough() const { return std::fabs(spread() - 1) >= kPinchThreshold; }

void UIPinchGestureRecognizer::reset() {
    TwoFingerGestureRecognizer::reset();
    base_ = 1;
}
