#include "app/platform/ColorPickerParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/cg/CGContext.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIScreen.h"

KT8_OBJC_CLASS_IMPL(ColorPickerPart, UIControl)
KT8_OBJC_CLASS_IMPL(ColorWheelView, ColorPickerPart)
KT8_OBJC_CLASS_IMPL(ColorSliderView, ColorPickerPart)
KT8_OBJC_CLASS_IMPL(ColorPatchView, ColorPickerPart)
KT8_OBJC_CLASS_IMPL(ColorSwatchView, ColorPickerPart)

namespace {

// Half the width of a slider's thumb.
constexpr double kThumbHalfWidth = 6;

constexpr float kTwoPi = 6.28318530717958647692f;

struct RGBA {
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
};

// A null colour comes out as all zeros, which paints nothing.
RGBA componentsOf(const UIColor* color) {
    RGBA c;
    if (color) color->getRed(&c.red, &c.green, &c.blue, &c.alpha);
    return c;
}

RGBA rgbOf(const HSBColor& hsb) { return componentsOf(colorFromHSB(hsb)); }

void setFill(CGContextRef context, const RGBA& c) {
    CGContextSetRGBFillColor(context, c.red, c.green, c.blue, c.alpha);
}

// A finger may lift somewhere it never moved to; that last stretch counts too.
bool liftedElsewhere(const UIView* view, const UITouchSet& touches) {
    return !touches.empty() &&
           !(touches.front()->locationInView(view) == touches.front()->previousLocationInView(view));
}

// For parts that act as buttons: sliding off before lifting cancels the tap.
bool liftedInside(const UIView* view, const UITouchSet& touches) {
    return !touches.empty() && view->pointInside(touches.front()->locationInView(view), nullptr);
}

void fillCircle(CGContextRef context, double cx, double cy, double radius, const RGBA& color) {
    setFill(context, color);
    CGContextFillEllipseInRect(context, CGRectMake(cx - radius, cy - radius, 2 * radius, 2 * radius));
}

void fillRoundedRect(CGContextRef context, CGRect rect, CGFloat radius, const RGBA& color) {
    CGPathRef path = CGPathCreateWithRoundedRect(rect, radius, radius, nullptr);
    setFill(context, color);
    CGContextAddPath(context, path);
    CGContextFillPath(context);
    CGPathRelease(path);
}

// Grey and white squares, so that a transparent colour shows as such.
void fillCheckerboard(CGContextRef context, CGRect r, double square) {
    setFill(context, {1, 1, 1, 1});
    CGContextFillRect(context, r);
    // Squares in the last row and column can reach past the rectangle, so they are clipped. The
    // saved state lifts the clip again for the caller's later drawing.
    CGContextSaveGState(context);
    CGContextClipToRect(context, r);
    setFill(context, {0.8, 0.8, 0.8, 1});
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    // Odd rows start one square in. On the 96 by 40 patch with squares of 8, row 0 paints columns
    // 0, 2 up to 10 and row 1 columns 1, 3 up to 11.
    for (int row = 0; row * square < h; ++row)
        for (int col = row % 2; col * square < w; col += 2)
            CGContextFillRect(context, CGRectMake(x + col * square, y + row * square, square, square));
    CGContextRestoreGState(context);
}

// The wheel as an image `side` pixels square, red to the right, its rim one pixel of ramp.
CGImageRef makeWheel(int side) {
    std::vector<std::uint8_t> rgba(std::size_t(side) * std::size_t(side) * 4, 0);
    const float radius = side / 2.0f;
    for (int y = 0; y < side; ++y) {
        // Each pixel's colour comes as an autoreleased object: a pool for each row lets them go as
        // the wheel is made, where the caller's pool would hold a million of them on a pad.
        NSAutoreleasePool pool;
        for (int x = 0; x < side; ++x) {
            const float dx = x + 0.5f - radius, dy = radius - (y + 0.5f);
            const float distance = std::sqrt(dx * dx + dy * dy);
            // A one-pixel ramp at the rim keeps the edge smooth.
            const float coverage = std::clamp(radius - distance, 0.0f, 1.0f);
            if (coverage <= 0) continue;
            float hue = std::atan2(dy, dx) / kTwoPi;
            if (hue < 0) hue += 1;
            const RGBA c = rgbOf({hue, std::min(1.0f, distance / radius), 1, 1});
            std::uint8_t* pixel = &rgba[(std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4];
            for (const CGFloat component : {c.red, c.green, c.blue})
                *pixel++ = static_cast<std::uint8_t>(std::lround(double(component) * 255));
            *pixel = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, rgba.data(), rgba.size(), nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef wheel = CGImageCreate(std::size_t(side), std::size_t(side), 8, 32, std::size_t(side) * 4, space,
                                     kCGImageAlphaLast, provider, nullptr, false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return wheel;
}

}  // namespace

void ColorPickerTrackingPart::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesBegan(touches, event);
    // Following from the first touch lets a plain tap set the value without any drag.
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

// The image depends on size alone and shows full brightness. Black laid over it with alpha 1 -
// brightness multiplies each component by the brightness, which is just what HSB does, so a
// brightness change needs no new image.
void ColorWheelView::drawRect(CGRect) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    const double side = std::min(double(b.size.width), double(b.size.height));
    // Counts device pixels, not points, so that the image stays sharp: a side of 288 points at
    // scale 2 needs 576 pixels.
    const int pixels = static_cast<int>(std::lround(side * double(UIScreen::mainScreen()->scale())));
    if (pixels <= 0) return;
    if (!pixels_ || CGImageGetWidth(pixels_) != std::size_t(pixels)) pixels_ = makeWheel(pixels);
    if (!pixels_) return;
    const CGRect area = CGRectMake((double(b.size.width) - side) / 2, (double(b.size.height) - side) / 2, side, side);
    // An image goes in with its first row at the rectangle's larger y: turn the context over.
    CGContextSaveGState(context);
    // With the origin at the area's lower edge and y negated, y from 0 to side runs back up to the
    // area's top. That is why the image is drawn at y 0 and not at the area's own y.
    CGContextTranslateCTM(context, 0, area.origin.y + area.size.height);
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawImage(context, CGRectMake(area.origin.x, 0, side, side), pixels_);
    CGContextRestoreGState(context);
    if (!picker()) return;
    const HSBColor& hsb = picker()->hsb();
    const double cx = double(area.origin.x) + side / 2, cy = double(area.origin.y) + side / 2;
    // Brightness darkens the whole wheel instead of recomputing its pixels.
    fillCircle(context, cx, cy, side / 2, {0, 0, 0, CGFloat(1 - double(hsb.brightness))});
    // The reverse of follow: hue gives the angle and saturation the share of the radius, with y
    // subtracted because view y grows downward. On a wheel of side 200, hue 0.25 and saturation
    // 0.5 put the marker at (100, 50), halfway up from the centre.
    const double angle = double(hsb.hue) * kTwoPi, reach = double(hsb.saturation) * side / 2;
    const double mx = cx + std::cos(angle) * reach, my = cy - std::sin(angle) * reach;
    // The smaller disc on top leaves a white ring 2.5 wide. The marker is drawn opaque, so it
    // stays visible even when the colour's alpha is 0.
    fillCircle(context, mx, my, 9, {1, 1, 1, 1});
    fillCircle(context, mx, my, 6.5, rgbOf({hsb.hue, hsb.saturation, hsb.brightness, 1}));
}

// A drag may leave the wheel: the angle still sets the hue, while saturation stops at 1.
// Brightness and alpha pass through unchanged in the copied value.
void ColorWheelView::follow(CGPoint point) {
    if (!picker()) return;
    const CGRect b = bounds();
    const float radius = float(std::min(b.size.width, b.size.height)) / 2;
    // Keeps a view without size from dividing by zero below. Written this way round, the test
    // turns away NaN as well.
    if (!(radius > 0)) return;
    const float dx = float(point.x) - float(b.size.width) / 2, dy = float(b.size.height) / 2 - float(point.y);
    HSBColor hsb = picker()->hsb();
    float hue = std::atan2(dy, dx) / kTwoPi;
    hsb.hue = hue < 0 ? hue + 1 : hue;
    hsb.saturation = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / radius);
    picker()->pickHSB(hsb);
}

// drawRect and follow both take the track from here, so thumb and finger agree. A slider 288 by 28
// has its track at x 6, y 5.6, measuring 276 by 16.8.
CGRect ColorSliderView::track() const {
    const CGRect b = bounds();
    const double w = double(b.size.width), h = double(b.size.height);
    return CGRectMake(kThumbHalfWidth, h * 0.2, std::max(0.0, w - 2 * kThumbHalfWidth), h * 0.6);
}

void ColorSliderView::drawRect(CGRect) const {
    if (!picker()) return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    const double h = double(bounds().size.height);
    const CGRect track = this->track();
    const HSBColor& hsb = picker()->hsb();
    RGBA from, to;
    double value;
    if (channel_ == Channel::Brightness) {
        from = {0, 0, 0, 1};
        to = rgbOf({hsb.hue, hsb.saturation, 1, 1});
        value = hsb.brightness;
    } else {
        fillCheckerboard(context, track, double(track.size.height) / 2);
        to = rgbOf({hsb.hue, hsb.saturation, hsb.brightness, 1});
        // The clear end keeps the same red, green and blue, so only the opacity changes along the
        // track. Fading from transparent black would darken the middle.
        from = {to.red, to.green, to.blue, 0};
        value = hsb.alpha;
    }
    const CGFloat components[] = {from.red, from.green, from.blue, from.alpha, to.red, to.green, to.blue, to.alpha};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Null locations spread the two colours evenly, from 0 at the start to 1 at the end.
    CGGradientRef gradient = CGGradientCreateWithColorComponents(space, components, nullptr, 2);
    CGContextSaveGState(context);
    // A linear gradient fills the full height across its line, so the clip is what confines it to
    // the track.
    CGContextClipToRect(context, track);
    CGContextDrawLinearGradient(context, gradient, track.origin,
                                CGPointMake(track.origin.x + track.size.width, track.origin.y), 0);
    CGContextRestoreGState(context);
    CGGradientRelease(gradient);
    CGColorSpaceRelease(space);
    CGContextSetRGBStrokeColor(context, 1, 1, 1, 0.6);
    CGContextStrokeRectWithWidth(context, track, 1);
    // The clamp keeps the thumb on the track, since hsbFromColor passes alpha on unclamped. On a
    // track of 276 from x 6, a value of 0.5 puts the thumb's centre at 144.
    const double x = double(track.origin.x) + std::clamp(value, 0.0, 1.0) * double(track.size.width);
    fillRoundedRect(context, CGRectMake(x - kThumbHalfWidth, 0, 2 * kThumbHalfWidth, h), 4, {0, 0, 0, 0.25});
    fillRoundedRect(context, CGRectMake(x - 5, 1, 10, h - 2), 4, {1, 1, 1, 1});
}

void ColorSliderView::follow(CGPoint point) {
    const CGRect track = this->track();
    const float width = float(track.size.width);
    if (!picker() || !(width > 0)) return;
    // Undoes the thumb placement in drawRect: x 75 on that track gives (75 - 6) / 276 = 0.25. Past
    // either end the value stays at 0 or 1.
    const float value = std::clamp((float(point.x) - float(track.origin.x)) / width, 0.0f, 1.0f);
    HSBColor hsb = picker()->hsb();
    (channel_ == Channel::Brightness ? hsb.brightness : hsb.alpha) = value;
    picker()->pickHSB(hsb);
}

void ColorPatchView::drawRect(CGRect) const {
    if (!picker()) return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    const double w = double(b.size.width), h = double(b.size.height);
    fillCheckerboard(context, CGRectMake(0, 0, w, h), 8);
    setFill(context, componentsOf(picker()->oldColor()));
    CGContextFillRect(context, CGRectMake(0, 0, w / 2, h));
    setFill(context, componentsOf(picker()->color()));
    CGContextFillRect(context, CGRectMake(w / 2, 0, w / 2, h));
    CGContextSetRGBStrokeColor(context, 1, 1, 1, 0.9);
    // A stroke straddles its path, so the half-point inset keeps the whole line inside the bounds.
    CGContextStrokeRectWithWidth(context, CGRectMake(0.5, 0.5, w - 1, h - 1), 1);
}

void ColorPatchView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesEnded(touches, event);
    if (picker() && liftedInside(this, touches)) picker()->restoreOldColor();
}

void ColorSwatchView::drawRect(CGRect) const {
    if (!preset_) return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    const double w = double(b.size.width), h = double(b.size.height);
    fillRoundedRect(context, CGRectMake(0, 0, w, h), 6, {1, 1, 1, 0.9});
    fillRoundedRect(context, CGRectMake(2, 2, w - 4, h - 4), 5, rgbOf(preset_->hsb));
}

void ColorSwatchView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesEnded(touches, event);
    // Replaces all four components. The presets carry brightness and alpha 1, so a tap also undoes
    // any darkening or transparency.
    if (picker() && preset_ && liftedInside(this, touches)) picker()->pickHSB(preset_->hsb);
}
