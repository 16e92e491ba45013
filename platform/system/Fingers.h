#pragma once
// Fingers that a script puts on an app's window, moved as a person's would be: every gesture is
// touches through the application's own touch path, so what a script does is what a finger does.
// Work the app defers is run between steps, but timers wait: a key held down must not repeat
// between the two halves of a tap.
#include <optional>
#include <vector>

#include "platform/uikit/UIApplication.h"

namespace kt8 {

// Runs deferred work and due timers until a turn of the loop finds nothing to do.
void runUntilIdle(UIApplication& app);

class Fingers {
public:
    explicit Fingers(UIApplication& app) : app_(app) {}

    void tap(CGPoint point);
    // One finger from `from` to `to` in `steps` moves.
    void drag(CGPoint from, CGPoint to, int steps);
    // Two fingers about `centre`, from a fixed distance apart to `scale` times it.
    void pinch(CGPoint centre, CGFloat scale);
    // Two fingers turning about `centre` by `radians`.
    void rotate(CGPoint centre, CGFloat radians);
    // Fingers move together along their paths: all come down at their first points, move
    // through the rest, and lift at their last.
    void move(const std::vector<std::vector<CGPoint>>& paths);

    // One finger that stays down across calls until it is released, numbered apart from the
    // gestures' fingers so that a tap or a drag may come beside it. Pressing while it is down,
    // or moving or releasing it while it is up, does nothing.
    bool holding() const { return held_.has_value(); }
    void press(CGPoint point);
    void moveHeld(CGPoint point);
    void release();

private:
    UIApplication& app_;
    std::optional<CGPoint> held_;
};

}  // namespace kt8
