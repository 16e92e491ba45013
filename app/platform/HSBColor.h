#pragma once
// Hue, saturation, brightness and alpha, each 0..1, in single precision as the picker keeps them.
#include "platform/uikit/UIColor.h"

struct HSBColor {
    float hue = 0, saturation = 0, brightness = 1, alpha = 1;
};

// An RGB colour with four components; hues at whole sixths give exact primaries.
UIColor* colorFromHSB(const HSBColor& hsb);  // autoreleased
HSBColor hsbFromColor(const UIColor* color);
