#pragma once
// Where the keyboard and its keys lie on a screenshot, read from a dump of the same screen, and
// which of its pixels show what lies behind the keys: the backdrop a hook library tints.
#include <optional>
#include <vector>

#include "tests/support/Json.h"

namespace kt8::test {

struct PointRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct KeyboardArea {
    PointRect keyboard;           // in screen points
    std::vector<PointRect> keys;  // the key caps shown
};

struct DevicePixel {
    int x = 0, y = 0;
};

// The shown keyboard of a dumped screen; nothing when no keyboard is shown.
std::optional<KeyboardArea> keyboardIn(const Json& screen);

// The device pixels inside the keyboard's frame that lie at least a point clear of every key cap
// and of the shadow under it.
std::vector<DevicePixel> pixelsBetweenKeys(const KeyboardArea& area, double scale);

}  // namespace kt8::test
