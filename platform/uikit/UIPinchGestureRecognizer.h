#pragma once
// A pinch: two fingers moving apart or together.
#include "platform/uikit/TwoFingerGestureRecognizer.h"

class UIPinchGestureRecognizer : public TwoFingerGestureRecognizer {
    KT8_OBJC_CLASS(UIPinchGestureRecognizer)
public:
    // The factor the fingers' distance changed by since both were down: 1 at the start.
    CGFloat scale() const;
    // Makes the scale read `scale` at the fingers' present distance, the change going on from there.
    void setScale(CGFloat scale);

    void reset() override;

protected:
    bool hasMovedEnough() const override;

private:
    double base_ = 1;
};
