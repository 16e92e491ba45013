#pragma once
// A rotation: two fingers turning about each other.
#include "platform/uikit/TwoFingerGestureRecognizer.h"

class UIRotationGestureRecognizer : public TwoFingerGestureRecognizer {
    KT8_OBJC_CLASS(UIRotationGestureRecognizer)
public:
    // Radians the fingers turned since both were down, clockwise on screen positive; it keeps
    // counting past half a turn.
    CGFloat rotation() const;
    // Makes the rotation read `rotation` at the fingers' present angle, the turn going on from there.
    void setRotation(CGFloat rotation);

    void reset() override;

protected:
    bool hasMovedEnough() const override;

private:
    double base_ = 0;
};
