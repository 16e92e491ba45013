/*
 * Converts rectangles, transforms and colours field by field, widening each number to double.
 */
#pragma once
// Conversions from the platform's geometry and colours to the drawing layer's.
#include "platform/cg/CGGeometry.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/uikit/UIColor.h"

namespace kt8 {

inline gfx::Rect toGfx(CGRect r) {
    // The drawing layer gets no negative sizes: x 10 with width -4 becomes x 6 with width 4.
    const CGRect s = CGRectStandardize(r);
    return {double(s.origin.x), double(s.origin.y), double(s.size.width), double(s.size.height)};
}

inline gfx::AffineTransform toGfx(CGAffineTransform t) {
    return {double(t.a), double(t.b), double(t.c), double(t.d), double(t.tx), double(t.ty)};
}

inline gfx::Color toGfx(const UIColor* color) {
    // A null colour comes out as fully transparent black.
    CGFloat r = 0, g = 0, b = 0, a = 0;
    if (color) color->getRed(&r, &g, &b, &a);
    return {double(r), double(g), double(b), double(a)};
}

}  // namespace kt8
