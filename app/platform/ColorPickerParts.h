#pragma once
// The parts of the colour picker. Each is a control of its own, named for assistive tools and
// scripts, that hands what the person did to the picker.
#include "app/platform/ColorPickerControl.h"
#include "platform/cg/CGImage.h"

class ColorPickerPart : public UIControl {
    KT8_OBJC_CLASS(ColorPickerPart)
public:
    void setPicker(ColorPickerControl* picker) { picker_ = picker; }

protected:
    ColorPickerControl* picker() const { return picker_; }

private:
    ColorPickerControl* picker_ = nullptr;  // not owned: the picker owns its parts
};

// A part that follows the finger from the moment it comes down until it lifts. Only a shared
// piece of C++: to the runtime its parts are plain picker parts.
class ColorPickerTrackingPart : public ColorPickerPart {
public:
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

protected:
    // The finger is at `point`, in the part's own space.
    virtual void follow(CGPoint point) = 0;
};

// Hue by angle (red to the right, counter-clockwise), saturation by distance from the centre.
class ColorWheelView : public ColorPickerTrackingPart {
    KT8_OBJC_CLASS(ColorWheelView)
public:
    void drawRect(CGRect rect) const override;

private:
    void follow(CGPoint point) override;
    // The wheel's pixels, made once for each size they are shown at.
    mutable CGImageRef pixels_;
};

class ColorSliderView : public ColorPickerTrackingPart {
    KT8_OBJC_CLASS(ColorSliderView)
public:
    enum class Channel { Brightness, Alpha };
    ColorSliderView() { setAccessibilityTraits(UIAccessibilityTraitAdjustable); }
    void setChannel(Channel channel) { channel_ = channel; }
    void drawRect(CGRect rect) const override;

private:
    void follow(CGPoint point) override;
    // The track runs between the thumb's centres at either end, so that the whole thumb lies
    // inside the slider, where a finger can take it, at the ends as anywhere.
    CGRect track() const;
    Channel channel_ = Channel::Brightness;
};

// The old colour on the left, the current one on the right; a tap brings the old one back.
class ColorPatchView : public ColorPickerPart {
    KT8_OBJC_CLASS(ColorPatchView)
public:
    void drawRect(CGRect rect) const override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
};

class ColorSwatchView : public ColorPickerPart {
    KT8_OBJC_CLASS(ColorSwatchView)
public:
    void setPreset(const ColorPreset& preset) { preset_ = &preset; }
    void drawRect(CGRect rect) const override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

private:
    const ColorPreset* preset_ = nullptr;
};
