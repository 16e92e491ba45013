#include "platform/system/Fingers.h"

#include <algorithm>
#include <cmath>

namespace kt8 {

namespace {

constexpr int kGestureSteps = 10;
constexpr CGFloat kPinchStartDistance = 60;
constexpr CGFloat kRotateDistance = 80;
// Past the fingers a gesture uses, so that a held finger never stands for one of them.
constexpr int kHeldFinger = 2;

std::vector<CGPoint> line(CGPoint from, CGPoint to, int steps) {
    std::vector<CGPoint> path{from};
    for (int i = 1; i <= steps; ++i) {
        // Counting from 1 avoids a second copy of `from`: 4 steps from x 0 to x 100 give 0, 25,
        // 50, 75, 100.
        const CGFloat t = static_cast<CGFloat>(i) / static_cast<CGFloat>(steps);
        path.push_back(CGPointMake(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
    }
    return path;
}

// A finger at `distance` from `centre` in the direction `angle`.
CGPoint polar(CGPoint centre, CGFloat distance, CGFloat angle) {
    return CGPointMake(centre.x + distance * std::cos(angle), centre.y + distance * std::sin(angle));
}

}  // namespace

void runUntilIdle(UIApplication& app) {
    while (app.runPendingWork()) {}
}

void Fingers::tap(CGPoint point) { move({{point, point}}); }

void Fingers::drag(CGPoint from, CGPoint to, int steps) { move({line(from, to, steps)}); }

void Fingers::pinch(CGPoint centre, CGFloat scale) {
    std::vector<CGPoint> left, right;
    for (int i = 0; i <= kGestureSteps; ++i) {
        const CGFloat t = static_cast<CGFloat>(i) / kGestureSteps;
        // At scale 2 each finger starts 30 from the centre, is at 45 halfway and ends at 60.
        const CGFloat half = kPinchStartDistance / 2 * (1 + (scale - 1) * t);
        left.push_back(CGPointMake(centre.x - half, centre.y));
        right.push_back(CGPointMake(centre.x + half, centre.y));
    }
    move({left, right});
}

void Fingers::rotate(CGPoint centre, CGFloat radians) {
    std::vector<CGPoint> first, second;
    for (int i = 0; i <= kGestureSteps; ++i) {
        const CGFloat angle = radians * static_cast<CGFloat>(i) / kGestureSteps;
        // Half a turn from the other finger keeps `centre` midway between them.
        first.push_back(polar(centre, kRotateDistance / 2, angle + static_cast<CGFloat>(M_PI)));
        second.push_back(polar(centre, kRotateDistance / 2, angle));
    }
    move({first, second});
}

void Fingers::move(const std::vector<std::vector<CGPoint>>& paths) {
    std::size_t length = 0;
    for (const auto& path : paths) length = std::max(length, path.size());
    // Every finger reaches its last point before any lifts: a two-finger gesture ends when its
    // first finger comes up, and must have seen the other one's last move by then.
    for (std::size_t step = 0; step <= length; ++step) {
        // A path of three points takes steps 0 to 3, the last lifting at the third point again.
        const UITouchPhase phase = step == 0        ? UITouchPhaseBegan
                                   : step == length ? UITouchPhaseEnded
                                                    : UITouchPhaseMoved;
        for (std::size_t finger = 0; finger < paths.size(); ++finger) {
            const auto& path = paths[finger];
            // A shorter path repeats its last point until the longest is done. Every path needs at
            // least one point for this index to exist.
            app_.touch(static_cast<int>(finger), phase, path[std::min(step, path.size() - 1)]);
        }
        runUntilIdle(app_);
    }
}

void Fingers::press(CGPoint point) {
    if (held_) return;
    held_ = point;
    app_.touch(kHeldFinger, UITouchPhaseBegan, point);
    runUntilIdle(app_);
}

void Fingers::moveHeld(CGPoint point) {
    if (!held_) return;
    held_ = point;
    app_.touch(kHeldFinger, UITouchPhaseMoved, point);
    runUntilIdle(app_);
}

void Fingers::release() {
    if (!held_) return;
    app_.touch(kHeldFinger, UITouchPhaseEnded, *held_);
    held_.reset();
    runUntilIdle(app_);
}

}  // namespace kt8
