#include "platform/keyboard/UIKBKeyView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/keyboard/KeyCapColours.h"
#include "platform/uikit/UIKitBridge.h"

namespace kt8 {

KT8_OBJC_CLASS_IMPL(UIKBKeyView, UIView)

namespace {

// How far below its cap a key's shadow falls.
constexpr CGFloat kShadowDrop = 1;
// Room kept between a caption and the sides of its cap.
constexpr double kCaptionPadding = 3;

// Whole point sizes only: a font description's decimal separator would follow the locale.
std::string fittedFont(const std::string& caption, CGSize cap, bool word) {
    const double largest = word ? 16 : 24;
    int size = static_cast<int>(std::clamp(std::floor(double(cap.height) * (word ? 0.42 : 0.6)), 1.0, largest));
    for (; size > 1; --size) {
        const gfx::Size measured = gfx::measureText(caption, "Sans " + std::to_string(size));
        if (measured.width <= double(cap.width) - 2 * kCaptionPadding && measured.height <= double(cap.height)) break;
    }
    return "Sans " + std::to_string(size);
}

}  // namespace

UIKBKeyView* UIKBKeyView::initWithKey(KeySpec key, ShiftState shift, bool light) {
    initWithFrame(CGRectZero);
    key_ = std::move(key);
    shift_ = shift;
    light_ = light;
    // The keyboard's plane takes the touches, so that a finger between two caps still hits one.
    setUserInteractionEnabled(NO);
    showCaption();
    return this;
}

void UIKBKeyView::showCaption() {
    caption_ = shownCaption(key_, shift_);
    setAccessibilityLabel(NSString::stringWithUTF8String(caption_));
    fontFitsSize_ = CGSizeMake(-1, -1);
}

void UIKBKeyView::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void UIKBKeyView::setShiftState(ShiftState state) {
    if (shift_ == state) return;
    shift_ = state;
    showCaption();
    setNeedsDisplay();
}

const std::string& UIKBKeyView::captionFont() const {
    const CGSize size = bounds().size;
    if (!(size == fontFitsSize_)) {
        font_ = fittedFont(caption_, size, caption_.size() > 1 && key_.kind != KeyKind::Character);
        fontFitsSize_ = size;
    }
    return font_;
}

CGRect UIKBKeyView::paintedBounds() const {
    const CGRect b = bounds();
    return CGRectMake(b.origin.x, b.origin.y, b.size.width, b.size.height + kShadowDrop);
}

void UIKBKeyView::drawContent(gfx::Canvas& canvas) const {
    const CGRect b = bounds();
    // Character keys are the bright ones; the others are the darker ones until pressed or on.
    const bool on = key_.kind == KeyKind::Shift && shift_ != ShiftState::Off;
    const bool bright = (key_.kind == KeyKind::Character || key_.kind == KeyKind::Space || on) != highlighted_;
    const KeyCapColours colours = keyCapColours(light_);
    canvas.fillRoundedRect({0, double(kShadowDrop), double(b.size.width), double(b.size.height)}, 5, colours.shadow);
    canvas.fillRoundedRect(toGfx(b), 5, bright ? colours.bright : colours.dim);
    gfx::TextStyle style;
    style.font = captionFont();
    style.color = colours.caption;
    style.alignment = gfx::TextAlignment::Center;
    canvas.drawText(caption_, style, toGfx(b));
    if (key_.kind == KeyKind::Shift && shift_ == ShiftState::Locked)
        canvas.fillRect({double(b.size.width) * 0.3, double(b.size.height) - 5, double(b.size.width) * 0.4, 2},
                        style.color);
}

}  // namespace kt8
