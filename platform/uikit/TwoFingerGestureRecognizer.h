#pragma once
// What pinch and rotation share: they follow the first two fingers on their view and measure the
// pair against where it stood when both were down, so a gesture's total depends only on where
// the fingers are, not on the path they took or on when the gesture was recognised.
#include "platform/uikit/UIGestureRecognizer.h"

class TwoFingerGestureRecognizer : public UIGestureRecognizer {
    KT8_OBJC_CLASS(TwoFingerGestureRecognizer)
public:
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

protected:
    // The fingers' distance at their last position over the distance at the reference; 1 before
    // there is a pair, and still the last value once a finger has lifted.
    double spread() const;
    // Radians the line from the first finger to the second has turned since the reference,
    // followed continuously, so it may pass ±π and grow beyond.
    double turn() const { return turned_; }
    // Makes the pair's present position the reference (its last one once a finger has lifted).
    void rebase();
    // Whether the pair has moved far enough from the reference to be this recogniser's gesture.
    virtual bool hasMovedEnough() const { return false; }

private:
    bool paired() const { return numberOfTouches() == 2; }
    // Follows the pair to its present position.
    void measure();
    void lift(const UITouchSet& touches, UIGestureRecognizerState endState);

    double referenceDistance_ = 0;
    double lastDistance_ = 0;
    double lastAngle_ = 0;
    double turned_ = 0;
};
