/*
 * Plain arithmetic in points that turns pointer, trackpad and wheel input into finger positions
 * and scroll distances; only TrackpadFingers keeps state, adding up changes from one update to the
 * next.
 */
#include "platform/device/FingerMapping.h"

#include <algorithm>
#include <cmath>

namespace kt8::device {

namespace {

constexpr double kSmallestFingerDistance = 8;  // points
constexpr double kPointsPerWheelStep = 40;     // about three lines of text, as desktops scroll

}  // namespace

gfx::Point mirroredFinger(gfx::Point finger, gfx::Size screen) {
    return {screen.width - finger.x, screen.height - finger.y};
}

void TrackpadFingers::update(gfx::Point centre, double distanceChange, double angleChange) {
    centre_ = centre;
    // The clamped value is what is kept: from 60, a change of -100 leaves 8, and a later +10 gives
    // 18, not -30.
    distance_ = std::max(kSmallestFingerDistance, distance_ + distanceChange);
    angle_ += angleChange;
}

std::pair<gfx::Point, gfx::Point> TrackpadFingers::fingers() const {
    const double dx = std::cos(angle_) * distance_ / 2, dy = std::sin(angle_) * distance_ / 2;
    return {{centre_.x - dx, centre_.y - dy}, {centre_.x + dx, centre_.y + dy}};
}

gfx::Point wheelScroll(double stepsRight, double stepsUp, bool flipped) {
    const double flip = flipped ? -1 : 1;
    return {flip * kPointsPerWheelStep * stepsRight, -flip * kPointsPerWheelStep * stepsUp};
}

}  // namespace kt8::device
