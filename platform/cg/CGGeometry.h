/*
 * Declares the geometry values, which are plain copies with no checks of their own, and the
 * operations on them. A rectangle may hold negative sides, so its edges are meant to be read
 * through the getters and not from the origin and size directly. Transforms are combined by value:
 * each call answers a new one and leaves its arguments alone. The last part gives the structures
 * their Objective-C type strings, which depend on the data model.
 */
#pragma once
// Points, sizes, rectangles and affine transforms in the build's geometry precision.
#include <cmath>
#include <string>

#include "platform/runtime/encoding.h"
#include "platform/runtime/types.h"

struct CGPoint {
    CGFloat x = 0, y = 0;
    // Equality is exact, with no tolerance for rounding, and a NaN member makes a value unequal
    // even to itself.
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};

// Equality compares the stored members, so two rectangles that cover the same area can differ when
// one has negative sides; standardize both before comparing areas.
struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct CGAffineTransform {
    // The defaults form the identity, which CGAffineTransformIdentity relies on. Brace
    // initializers elsewhere depend on this member order.
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
inline constexpr CGSize CGSizeMake(CGFloat w, CGFloat h) { return {w, h}; }
inline constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return {{x, y}, {w, h}}; }
inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
inline constexpr CGAffineTransform CGAffineTransformIdentity{};

// With a negative width the far edge is the smaller one: x 10 and width -4 give 6. fmin passes
// over a NaN operand, so a NaN width leaves just the origin.
inline CGFloat CGRectGetMinX(CGRect r) { return std::fmin(r.origin.x, r.origin.x + r.size.width); }
inline CGFloat CGRectGetMinY(CGRect r) { return std::fmin(r.origin.y, r.origin.y + r.size.height); }
inline CGFloat CGRectGetMaxX(CGRect r) { return std::fmax(r.origin.x, r.origin.x + r.size.width); }
inline CGFloat CGRectGetMaxY(CGRect r) { return std::fmax(r.origin.y, r.origin.y + r.size.height); }
// The magnitude, so it agrees with the distance between the min and max edges.
inline CGFloat CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
inline CGFloat CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }
// Needs no sign handling: x 10 with width -4 gives 8, the same as x 6 with width 4.
inline CGFloat CGRectGetMidX(CGRect r) { return r.origin.x + r.size.width / 2; }
inline CGFloat CGRectGetMidY(CGRect r) { return r.origin.y + r.size.height / 2; }

CGRect CGRectStandardize(CGRect r);
bool CGRectContainsPoint(CGRect r, CGPoint p);
CGRect CGRectIntersection(CGRect r1, CGRect r2);
bool CGRectIsEmpty(CGRect r);
CGRect CGRectIntegral(CGRect r);

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
// concat(t1, t2) applies t1, then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
// Translate, scale and rotate add a step that acts before the transform built so far.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
// A transform that cannot be inverted is answered unchanged, as the platform does.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
bool CGAffineTransformIsInvertible(CGAffineTransform t);
bool CGAffineTransformIsIdentity(CGAffineTransform t);
CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t);
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t);
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t);

// The platform's text forms: "{320, 216}", "{{0, 0}, {320, 216}}".
std::string NSStringFromCGSizeText(CGSize size);
std::string NSStringFromCGPointText(CGPoint point);
std::string NSStringFromCGRectText(CGRect rect);

#if KT8_DATA_MODEL == 64
// The letter must match the type behind CGFloat: d encodes a double and f a float.
#define KT8_CGFLOAT_CODE "d"
#else
#define KT8_CGFLOAT_CODE "f"
#endif
// The adjacent literals join at compile time, giving {CGPoint=dd} in the 64-bit data model.
template <>
struct ObjCEncoding<CGPoint> {
    static std::string value() { return "{CGPoint=" KT8_CGFLOAT_CODE KT8_CGFLOAT_CODE "}"; }
};
template <>
struct ObjCEncoding<CGSize> {
    static std::string value() { return "{CGSize=" KT8_CGFLOAT_CODE KT8_CGFLOAT_CODE "}"; }
};
// Nests the two encodings above in member order: {CGRect={CGPoint=dd}{CGSize=dd}} in the 64-bit
// data model.
template <>
struct ObjCEncoding<CGRect> {
    static std::string value() {
        return "{CGRect=" + ObjCEncoding<CGPoint>::value() + ObjCEncoding<CGSize>::value() + "}";
    }
};
#undef KT8_CGFLOAT_CODE
