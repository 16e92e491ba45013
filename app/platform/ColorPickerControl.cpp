#include "app/platform/ColorPickerControl.h"

#include <algorithm>

#include "app/platform/ColorPickerParts.h"
#include "platform/uikit/CALayer.h"

KT8_OBJC_CLASS_IMPL(ColorPickerControl, UIControl)

const ColorPreset kColorPresets[6] = {
    {"red", {0.0f, 1, 1, 1}},      {"yellow", {1.0f / 6, 1, 1, 1}}, {"green", {2.0f / 6, 1, 1, 1}},
    {"cyan", {1.0f / 2, 1, 1, 1}}, {"blue", {4.0f / 6, 1, 1, 1}},   {"magenta", {5.0f / 6, 1, 1, 1}},
};

namespace {
template <class Part>
Ref<Part> makePart(ColorPickerControl* picker, const char* label) {
    // adopt takes over the reference from alloc, so the part is not retained once too often. The
    // zero frame lasts until layoutSubviews.
    Ref<Part> part = adopt(Part::alloc());
    part->initWithFrame(CGRectZero);
    part->setPicker(picker);
    part->setAccessibilityLabel(NSString::stringWithUTF8String(label));
    picker->addSubview(part.get());
    return part;
}
}  // namespace

ColorPickerControl::ColorPickerControl() : color_(UIColor::whiteColor()), oldColor_(UIColor::whiteColor()) {}

ColorPickerControl::~ColorPickerControl() {
    // The parts may outlive the picker in someone else's hands; they must not call back into it.
    for (const Ref<UIView>& child : subviews())
        if (auto* part = dynamic_cast<ColorPickerPart*>(child.get())) part->setPicker(nullptr);
}

ColorPickerControl* ColorPickerControl::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(frame);
    background_ = CAGradientLayer::layer();
    background_->setColors({*UIColor::colorWithRed(29 / 255.0f, 98 / 255.0f, 240 / 255.0f, 1)->CGColor(),
                            *UIColor::colorWithRed(0, 140 / 255.0f, 1, 1)->CGColor()});
    layer()->insertSublayer(background_.get(), 0);
    wheel_ = makePart<ColorWheelView>(this, "hue and saturation");
    brightness_ = makePart<ColorSliderView>(this, "brightness");
    brightness_->setChannel(ColorSliderView::Channel::Brightness);
    alpha_ = makePart<ColorSliderView>(this, "alpha");
    alpha_->setChannel(ColorSliderView::Channel::Alpha);
    patch_ = makePart<ColorPatchView>(this, "old colour");
    for (const ColorPreset& preset : kColorPresets) {
        Ref<ColorSwatchView> swatch = makePart<ColorSwatchView>(this, preset.name);
        swatch->setPreset(preset);
        swatches_.push_back(swatch);
    }
    hsb_ = hsbFromColor(color_.get());
    // Gives the parts their first frames. It dereferences each of them, so it has to come after
    // they are all made.
    layoutSubviews();
    return this;
}

void ColorPickerControl::setColor(UIColor* color) { changeTo(color, hsbFromColor(color)); }

// Changes only what the patch compares against. The current colour stays, so no value change is
// sent.
void ColorPickerControl::setOldColor(UIColor* color) {
    oldColor_ = color;
    setNeedsDisplay();
}

void ColorPickerControl::pickHSB(const HSBColor& hsb) { changeTo(colorFromHSB(hsb), hsb); }

// Hands back the stored colour object itself rather than one rebuilt from HSB, so no rounding
// creeps in.
void ColorPickerControl::restoreOldColor() { setColor(oldColor_.get()); }

void ColorPickerControl::changeTo(UIColor* color, const HSBColor& hsb) {
    color_ = color;
    // A colour without saturation or brightness has no hue of its own: keep the one shown.
    const float hue = hsb_.hue;
    // The old hue has to be read before this line overwrites it. With hue 0.6 shown, setting a
    // plain grey computes hue 0, yet the marker and sliders stay at 0.6.
    hsb_ = hsb;
    if (hsb.saturation == 0 || hsb.brightness == 0) hsb_.hue = hue;
    // The wheel, sliders and patch all show the colour.
    setNeedsDisplay();
    // Comes last, so that a handler reading color() or hsb() finds the new values.
    sendActionsForControlEvents(UIControlEventValueChanged);
}

namespace {
constexpr CGFloat kMargin = 16, kSliderHeight = 28, kGap = 14, kRowHeight = 40, kPatchWidth = 96;
constexpr CGFloat kPatchToSwatches = 12, kSwatchGap = 8, kSmallestWheel = 40;
// The two sliders and the row of the patch and the swatches, one below the other.
constexpr CGFloat kControlsHeight = 2 * kSliderHeight + kRowHeight + 2 * kGap;
}  // namespace

void ColorPickerControl::layoutSubviews() {
    const CGRect b = bounds();
    background_->setFrame(CGRectMake(0, 0, b.size.width, b.size.height));
    const CGFloat width = std::max<CGFloat>(0, b.size.width - 2 * kMargin);
    // Above the controls the wheel has the width and what they leave of the height; beside them,
    // the height and half the width. A frame much wider than tall, as on a turned phone, would
    // squeeze a wheel above them to a sliver.
    const CGFloat above = std::min(width, b.size.height - 2 * kMargin - kControlsHeight - kGap);
    const CGFloat beside = std::min(b.size.height - 2 * kMargin, (width - kMargin) / 2);
    if (beside > above) {
        const CGFloat side = std::max(kSmallestWheel, beside);
        wheel_->setFrame(CGRectMake(kMargin, (b.size.height - side) / 2, side, side));
        const CGFloat left = 2 * kMargin + side;
        layoutControls(left, (b.size.height - kControlsHeight) / 2,
                       std::max<CGFloat>(0, b.size.width - left - kMargin));
    } else {
        const CGFloat side = std::max(kSmallestWheel, above);
        wheel_->setFrame(CGRectMake((b.size.width - side) / 2, kMargin, side, side));
        layoutControls(kMargin, kMargin + side + kGap, width);
    }
}

// The sliders and then the row of the patch and the swatches, in a column from (left, top).
void ColorPickerControl::layoutControls(CGFloat left, CGFloat top, CGFloat width) {
    CGFloat y = top;
    brightness_->setFrame(CGRectMake(left, y, width, kSliderHeight));
    y += kSliderHeight + kGap;
    alpha_->setFrame(CGRectMake(left, y, width, kSliderHeight));
    y += kSliderHeight + kGap;
    patch_->setFrame(CGRectMake(left, y, kPatchWidth, kRowHeight));
    const CGFloat room = width - kPatchWidth - kPatchToSwatches;
    const CGFloat side = std::max<CGFloat>(8, std::min(kRowHeight, (room - 5 * kSwatchGap) / 6));
    CGFloat x = left + kPatchWidth + kPatchToSwatches + (room - (6 * side + 5 * kSwatchGap)) / 2;
    for (const Ref<ColorSwatchView>& swatch : swatches_) {
        swatch->setFrame(CGRectMake(x, y + (kRowHeight - side) / 2, side, side));
        x += side + kSwatchGap;
    }
}
