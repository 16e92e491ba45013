#pragma once
// The colour picker: a hue and saturation wheel, brightness and alpha sliders, a patch comparing
// the old colour with the current one, and six preset swatches, over a blue gradient. Every change
// of the current colour, by the person or by the program, is reported as a value change.
#include "app/platform/HSBColor.h"
#include "platform/uikit/UIControl.h"

class ColorWheelView;
class ColorSliderView;
class ColorPatchView;
class ColorSwatchView;
class CAGradientLayer;

class ColorPickerControl : public UIControl {
    KT8_OBJC_CLASS(ColorPickerControl)
public:
    ColorPickerControl();
    ~ColorPickerControl() override;
    ColorPickerControl* initWithFrame(CGRect frame);

    // The colour exactly as last set, or an RGB colour with alpha after a change made in the picker.
    UIColor* color() const { return color_.get(); }
    void setColor(UIColor* color);
    UIColor* oldColor() const { return oldColor_.get(); }
    void setOldColor(UIColor* color);

    const HSBColor& hsb() const { return hsb_; }
    // A change made by the person on one of the parts.
    void pickHSB(const HSBColor& hsb);
    void restoreOldColor();

    void layoutSubviews() override;

private:
    void changeTo(UIColor* color, const HSBColor& hsb);
    void layoutControls(CGFloat left, CGFloat top, CGFloat width);

    Ref<UIColor> color_;
    Ref<UIColor> oldColor_;
    HSBColor hsb_;
    Ref<CAGradientLayer> background_;
    Ref<ColorWheelView> wheel_;
    Ref<ColorSliderView> brightness_;
    Ref<ColorSliderView> alpha_;
    Ref<ColorPatchView> patch_;
    std::vector<Ref<ColorSwatchView>> swatches_;
};

// The presets, in order: red, yellow, green, cyan, blue, magenta.
struct ColorPreset {
    const char* name;
    HSBColor hsb;
};
extern const ColorPreset kColorPresets[6];
