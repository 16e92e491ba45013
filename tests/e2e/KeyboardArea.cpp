#include "tests/e2e/KeyboardArea.h"

#include <cmath>

namespace kt8::test {

namespace {

// A cap casts a shadow one point below itself, and the edges of both are smoothed into what lies
// around them: a point all round is left out as well.
constexpr double kShadow = 1;
constexpr double kClearance = 1;

PointRect frameOf(const Json& view) {
    const std::vector<double> f = view["frame"].numbers();
    return {f.at(0), f.at(1), f.at(2), f.at(3)};
}

bool isShown(const Json& view) { return !view.has("hidden") || !view["hidden"].boolean(); }

void collectKeys(const Json& view, std::vector<PointRect>& keys) {
    if (!isShown(view)) return;
    if (view["class"].string() == "UIKBKeyView") keys.push_back(frameOf(view));
    for (const Json& child : view["children"].array()) collectKeys(child, keys);
}

const Json* findKeyboard(const Json& view) {
    if (!isShown(view)) return nullptr;
    if (view["class"].string() == "UIKeyboard") return &view;
    for (const Json& child : view["children"].array())
        if (const Json* found = findKeyboard(child)) return found;
    return nullptr;
}

// Whether the square of side `side` at (x, y) comes within the clearance of a cap or its shadow.
bool nearAKey(const std::vector<PointRect>& keys, double x, double y, double side) {
    for (const PointRect& k : keys)
        if (x + side > k.x - kClearance && x < k.x + k.width + kClearance && y + side > k.y - kClearance &&
            y < k.y + k.height + kShadow + kClearance)
            return true;
    return false;
}

}  // namespace

std::optional<KeyboardArea> keyboardIn(const Json& screen) {
    const Json* keyboard = findKeyboard(screen);
    if (!keyboard) return std::nullopt;
    KeyboardArea area{frameOf(*keyboard), {}};
    collectKeys(*keyboard, area.keys);
    return area;
}

std::vector<DevicePixel> pixelsBetweenKeys(const KeyboardArea& area, double scale) {
    std::vector<DevicePixel> pixels;
    const PointRect& k = area.keyboard;
    const int left = static_cast<int>(std::ceil(k.x * scale)), top = static_cast<int>(std::ceil(k.y * scale));
    const int right = static_cast<int>(std::floor((k.x + k.width) * scale));
    const int bottom = static_cast<int>(std::floor((k.y + k.height) * scale));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (!nearAKey(area.keys, x / scale, y / scale, 1 / scale)) pixels.push_back({x, y});
    return pixels;
}

}  // namespace kt8::test
