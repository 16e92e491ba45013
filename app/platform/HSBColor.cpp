/*
 * Converts between HSB and RGB by cutting the hue circle into six sectors, in each of which one
 * component is highest, one lowest and one moves between them. Going to RGB clamps hue, saturation
 * and brightness first, while alpha passes through untouched both ways.
 */
#include "app/platform/HSBColor.h"

#include <algorithm>
#include <cmath>

namespace {
// NaN has to go first: clamp would let it through, and converting it to an int sector is
// undefined.
float unit(float v) { return std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f); }
}  // namespace

UIColor* colorFromHSB(const HSBColor& hsb) {
    const float s = unit(hsb.saturation), v = unit(hsb.brightness);
    float sector = unit(hsb.hue) * 6.0f;
    // 4/6 and 5/6 do not come back as whole numbers in float; snap them so presets stay exact.
    if (std::fabs(sector - std::round(sector)) < 1e-4f) sector = std::round(sector);
    // Hue 1 gives sector 6, which wraps to 0, red again.
    const int i = static_cast<int>(std::floor(sector)) % 6;
    const float f = sector - std::floor(sector);
    // Hue 0.25 at full saturation and brightness is sector 1.5, so f is 0.5, q is 0.5 and the
    // result is (0.5, 1, 0).
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float r = v, g = t, b = p;
    switch (i) {
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    case 5:
        r = v;
        g = p;
        b = q;
        break;
    default: break;
    }
    return UIColor::colorWithRed(r, g, b, hsb.alpha);
}

HSBColor hsbFromColor(const UIColor* color) {
    CGFloat cr = 1, cg = 1, cb = 1, ca = 1;
    if (color) color->getRed(&cr, &cg, &cb, &ca);
    const float r = unit(float(cr)), g = unit(float(cg)), b = unit(float(cb));
    const float maxC = std::max({r, g, b}), minC = std::min({r, g, b}), delta = maxC - minC;
    HSBColor hsb;
    hsb.brightness = maxC;
    hsb.saturation = maxC > 0 ? delta / maxC : 0;
    hsb.alpha = float(ca);
    if (delta > 0) {
        float h;
        if (maxC == r)
            h = (g - b) / delta;
        else if (maxC == g)
            h = 2 + (b - r) / delta;
        else
            h = 4 + (r - g) / delta;
        h /= 6;
        // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.083, which becomes 0.917.
        hsb.hue = h < 0 ? h + 1 : h;
    }
    return hsb;
}
