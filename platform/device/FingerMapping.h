#pragma once
// How the window's pointer becomes fingers on the device's screen, apart from any display: all in
// the screen's points. The mouse is one finger; Alt adds a second mirrored about the screen's
// centre, so that a pinch or a twist can be made with a mouse; a trackpad's two-finger gesture is
// two fingers about its centre; the wheel scrolls.
#include <utility>

#include "platform/graphics/geometry.h"

namespace kt8::device {

// The second finger that Alt adds.
gfx::Point mirroredFinger(gfx::Point finger, gfx::Size screen);

// Two fingers that follow a trackpad's gesture as SDL reports it: where its centre is, and how
// far the fingers' distance and angle changed since the last report. The fingers never come
// closer together than a fingertip allows.
class TrackpadFingers {
public:
    explicit TrackpadFingers(gfx::Point centre) : centre_(centre) {}

    // `distanceChange` in points, `angleChange` in radians.
    void update(gfx::Point centre, double distanceChange, double angleChange);
    std::pair<gfx::Point, gfx::Point> fingers() const;

private:
    gfx::Point centre_;
    double distance_ = 60;
    double angle_ = 0;
};

// How far a turn of the wheel scrolls: SDL counts steps positive upwards and rightwards (negated
// where the system flips them), and a positive distance shows what lies further down or right.
gfx::Point wheelScroll(double stepsRight, double stepsUp, bool flipped);

}  // namespace kt8::device
