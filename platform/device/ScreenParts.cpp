/*
 * Stateless drawing and geometry helpers: a screen gets its bitmap from makeScreenBitmap(), puts a
 * canvas on it and passes that canvas to the drawing functions.
 */
#include "platform/device/ScreenParts.h"

#include <array>
#include <cmath>

namespace kt8::device {

namespace {

// The platform's icons are rounded squares with corners of about a fifth of their side.
constexpr double kIconCornerFraction = 0.2237;

// The UTF-8 bytes of the name's first character, upper-cased when it is a plain letter.
std::string initialOf(std::string_view name) {
    if (name.empty()) return {};
    const auto lead = static_cast<unsigned char>(name.front());
    std::size_t length = 1;
    // The first byte alone tells the length: "é" starts with 0xC3 and takes two bytes, while a
    // character starting with 0xE2 takes three.
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    // substr() stops at the end of the name, so a character cut short gives fewer bytes rather
    // than reading past it.
    std::string initial(name.substr(0, length));
    if (length == 1 && initial[0] >= 'a' && initial[0] <= 'z') initial[0] = static_cast<char>(initial[0] - 'a' + 'A');
    return initial;
}

}  // namespace

std::optional<gfx::Bitmap> makeScreenBitmap(gfx::Size points, double scale) {
    if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
    const double width = std::round(points.width * scale);
    const double height = std::round(points.height * scale);
    // Checked as doubles first: a NaN or huge side has no integer to become.
    const auto maxSide = static_cast<double>(gfx::BitmapLimits::maxSide);
    // Written as a negated "all in range" because every comparison with NaN is false, so NaN is
    // turned away too.
    if (!(width >= 1 && width <= maxSide && height >= 1 && height <= maxSide)) return std::nullopt;
    return gfx::Bitmap::create(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
}

void drawWallpaper(gfx::Canvas& canvas, gfx::Size points) {
    const std::array<gfx::GradientStop, 3> stops{{
        {0.0, {0.16, 0.27, 0.45, 1}},
        {0.55, {0.20, 0.42, 0.55, 1}},
        {1.0, {0.33, 0.55, 0.56, 1}},
    }};
    canvas.fillVerticalGradient({0, 0, points.width, points.height}, stops);
}

void drawAppIcon(gfx::Canvas& canvas, const std::optional<gfx::Bitmap>& icon, std::string_view name,
                 const gfx::Rect& frame) {
    // A bitmap without pixels is treated like a missing icon.
    if (icon && icon->data() != nullptr) {
        canvas.drawBitmap(*icon, frame);
        return;
    }
    canvas.fillRoundedRect(frame, frame.width * kIconCornerFraction, {0.56, 0.60, 0.67, 1});
    // A 60-point icon gets a letter of size 30; the lower bound keeps a tiny frame from asking for
    // size 0.
    const int fontSize = std::max(1, static_cast<int>(std::lround(frame.height * 0.5)));
    const gfx::TextStyle letter{"Sans Bold " + std::to_string(fontSize), {1, 1, 1, 1}, gfx::TextAlignment::Center};
    canvas.drawText(initialOf(name), letter, frame);
}

void drawShadowedLabel(gfx::Canvas& canvas, std::string_view text, const std::string& font, const gfx::Rect& frame) {
    const gfx::TextStyle shadow{font, {0, 0, 0, 0.55}, gfx::TextAlignment::Center};
    // The shadow goes first and one point lower, so the white text lies on top of it.
    canvas.drawText(text, shadow, {frame.x, frame.y + 1, frame.width, frame.height});
    const gfx::TextStyle ink{font, {1, 1, 1, 1}, gfx::TextAlignment::Center};
    canvas.drawText(text, ink, frame);
}

bool rectContains(const gfx::Rect& rect, gfx::Point point) {
    // A rectangle at x = 10 with width 20 holds 10 but not 30, and one of zero width or height
    // holds nothing.
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

}  // namespace kt8::device
