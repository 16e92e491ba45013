#include "app/platform/ColorPickerParts.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/uikit/UIKitBridge.h"

KT8_OBJC_CLASS_IMPL(ColorPickerPart, UIControl)
KT8_OBJC_CLASS_IMPL(ColorWheelView, ColorPickerPart)
KT8_OBJC_CLASS_IMPL(ColorSliderView, ColorPickerPart)
KT8_OBJC_CLASS_IMPL(ColorPatchView, ColorPickerPart)
KT8_OBJC_CLASS_IMPL(ColorSwatchView, ColorPickerPart)

namespace {

using kt8::gfx::Canvas;
using kt8::gfx::Color;
using kt8::gfx::Rect;

constexpr float kTwoPi = 6.28318530717958647692f;

Color rgbOf(const HSBColor& hsb) { return kt8::toGfx(colorFromHSB(hsb)); }

// A finger may lift somewhere it never moved to; that last stretch counts too.
bool liftedElsewhere(const UIView* view, const UITouchSet& touches) {
    return !touches.empty() && !(touches.front()->locationInView(view) == touches.front()->previousLocationInView(view));
}

bool liftedInside(const UIView* view, const UITouchSet& touches) {
    return !touches.empty() && view->pointInside(touches.front()->locationInView(view), nullptr);
}

void fillCircle(Canvas& canvas, double cx, double cy, double radius, const Color& color) {
    canvas.fillRoundedRect({cx - radius, cy - radius, 2 * radius, 2 * radius}, radius, color);
}

// Grey and white squares, so that a transparent colour shows as such.
void fillCheckerboard(Canvas& canvas, const Rect& r, double square) {
    canvas.fillRect(r, {1, 1, 1, 1});
    canvas.save();
    canvas.clipToRect(r);
    for (int row = 0; row * square < r.height; ++row)
        for (int col = row % 2; col * square < r.width; col += 2)
            canvas.fillRect({r.x + col * square, r.y + row * square, square, square}, {0.8, 0.8, 0.8, 1});
    canvas.restore();
}

std::optional<kt8::gfx::Bitmap> makeWheel(int side) {
    auto wheel = kt8::gfx::Bitmap::create(side, side);
    if (!wheel) return std::nullopt;
    const float radius = side / 2.0f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float dx = x + 0.5f - radius, dy = radius - (y + 0.5f);
            const float distance = std::sqrt(dx * dx + dy * dy);
            // A one-pixel ramp at the rim keeps the edge smooth.
            const float coverage = std::clamp(radius - distance, 0.0f, 1.0f);
            if (coverage <= 0) continue;
            float hue = std::atan2(dy, dx) / kTwoPi;
            if (hue < 0) hue += 1;
            const Color c = rgbOf({hue, std::min(1.0f, distance / radius), 1, 1});
            wheel->setPixel(x, y, {static_cast<std::uint8_t>(std::lround(c.red * 255)), static_cast<std::uint8_t>(std::lround(c.green * 255)),
                                   static_cast<std::uint8_t>(std::lround(c.blue * 255)), static_cast<std::uint8_t>(std::lround(coverage * 255))});
        }
    }
    return wheel;
}

}  // namespace

void ColorPickerTrackingPart::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesBegan(touches, event);
    if (!touches.empty()) follow(touches.front()->locationInView(this));
}

void ColorPickerTrackingPart::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesMoved(touches, event);
    if (!touches.empty()) follow(touches.front()->locationInView(this));
}

void ColorPickerTrackingPart::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesEnded(touches, event);
    if (liftedElsewhere(this, touches)) follow(touches.front()->locationInView(this));
}

void ColorWheelView::drawContent(Canvas& canvas) const {
    const CGRect b = bounds();
    const double side = std::min(double(b.size.width), double(b.size.height));
    const int pixels = static_cast<int>(std::lround(side * canvas.deviceScale()));
    if (pixels <= 0) return;
    if (!pixels_ || pixels_->width() != pixels) pixels_ = makeWheel(pixels);
    if (!pixels_) return;
    const Rect area{(double(b.size.width) - side) / 2, (double(b.size.height) - side) / 2, side, side};
    canvas.drawBitmap(*pixels_, area);
    if (!picker()) return;
    const HSBColor& hsb = picker()->hsb();
    // Brightness darkens the whole wheel instead of recomputing its pixels.
    fillCircle(canvas, area.x + side / 2, area.y + side / 2, side / 2, {0, 0, 0, 1 - double(hsb.brightness)});
    const double angle = double(hsb.hue) * kTwoPi, reach = double(hsb.saturation) * side / 2;
    const double mx = area.x + side / 2 + std::cos(angle) * reach, my = area.y + side / 2 - std::sin(angle) * reach;
    fillCircle(canvas, mx, my, 9, {1, 1, 1, 1});
    fillCircle(canvas, mx, my, 6.5, rgbOf({hsb.hue, hsb.saturation, hsb.brightness, 1}));
}

void ColorWheelView::follow(CGPoint point) {
    if (!picker()) return;
    const CGRect b = bounds();
    const float radius = float(std::min(b.size.width, b.size.height)) / 2;
    if (!(radius > 0)) return;
    const float dx = float(point.x) - float(b.size.width) / 2, dy = float(b.size.height) / 2 - float(point.y);
    HSBColor hsb = picker()->hsb();
    float hue = std::atan2(dy, dx) / kTwoPi;
    hsb.hue = hue < 0 ? hue + 1 : hue;
    hsb.saturation = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / radius);
    picker()->pickHSB(hsb);
}

void ColorSliderView::drawContent(Canvas& canvas) const {
    if (!picker()) return;
    const CGRect b = bounds();
    const double w = double(b.size.width), h = double(b.size.height);
    const Rect track{0, h * 0.2, w, h * 0.6};
    const HSBColor& hsb = picker()->hsb();
    Color from, to;
    double value;
    if (channel_ == Channel::Brightness) {
        from = {0, 0, 0, 1};
        to = rgbOf({hsb.hue, hsb.saturation, 1, 1});
        value = hsb.brightness;
    } else {
        fillCheckerboard(canvas, track, track.height / 2);
        to = rgbOf({hsb.hue, hsb.saturation, hsb.brightness, 1});
        from = {to.red, to.green, to.blue, 0};
        value = hsb.alpha;
    }
    const kt8::gfx::GradientStop stops[] = {{0, from}, {1, to}};
    // The canvas grades from top to bottom; swapping the axes grades from left to right.
    canvas.save();
    canvas.concat({0, 1, 1, 0, 0, 0});
    canvas.fillVerticalGradient({track.y, track.x, track.height, track.width}, stops);
    canvas.restore();
    canvas.strokeRect(track, 1, {1, 1, 1, 0.6});
    const double x = std::clamp(value, 0.0, 1.0) * w;
    canvas.fillRoundedRect({x - 6, 0, 12, h}, 4, {0, 0, 0, 0.25});
    canvas.fillRoundedRect({x - 5, 1, 10, h - 2}, 4, {1, 1, 1, 1});
}

void ColorSliderView::follow(CGPoint point) {
    const float width = float(bounds().size.width);
    if (!picker() || !(width > 0)) return;
    const float value = std::clamp(float(point.x) / width, 0.0f, 1.0f);
    HSBColor hsb = picker()->hsb();
    (channel_ == Channel::Brightness ? hsb.brightness : hsb.alpha) = value;
    picker()->pickHSB(hsb);
}

void ColorPatchView::drawContent(Canvas& canvas) const {
    if (!picker()) return;
    const CGRect b = bounds();
    const double w = double(b.size.width), h = double(b.size.height);
    fillCheckerboard(canvas, {0, 0, w, h}, 8);
    canvas.fillRect({0, 0, w / 2, h}, kt8::toGfx(picker()->oldColor()));
    canvas.fillRect({w / 2, 0, w / 2, h}, kt8::toGfx(picker()->color()));
    canvas.strokeRect({0.5, 0.5, w - 1, h - 1}, 1, {1, 1, 1, 0.9});
}

void ColorPatchView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesEnded(touches, event);
    if (picker() && liftedInside(this, touches)) picker()->restoreOldColor();
}

void ColorSwatchView::drawContent(Canvas& canvas) const {
    if (!preset_) return;
    const CGRect b = bounds();
    const double w = double(b.size.width), h = double(b.size.height);
    canvas.fillRoundedRect({0, 0, w, h}, 6, {1, 1, 1, 0.9});
    canvas.fillRoundedRect({2, 2, w - 4, h - 4}, 5, rgbOf(preset_->hsb));
}

void ColorSwatchView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesEnded(touches, event);
    if (picker() && preset_ && liftedInside(this, touches)) picker()->pickHSB(preset_->hsb);
}
