/*
 * Works out rectangle and affine-transform arithmetic on plain values, with no shared state. Code
 * that needs a rectangle's edges reads them through the min and max getters, so negative sides
 * work too. Translate, scale and rotate all go through CGAffineTransformConcat, whose argument
 * order decides which step acts first. The text functions build on each other down to one number
 * formatter.
 */
#include "platform/cg/CGGeometry.h"

#include <algorithm>
#include <charconv>
#include <limits>

// An origin x of 10 with width -4 becomes x 6 with width 4, covering the same area.
CGRect CGRectStandardize(CGRect r) {
    return CGRectMake(CGRectGetMinX(r), CGRectGetMinY(r), CGRectGetWidth(r), CGRectGetHeight(r));
}

// The low edges are inside and the high edges outside, so rectangles that abut never both claim a
// point. A NaN coordinate fails the comparisons and is outside.
bool CGRectContainsPoint(CGRect r, CGPoint p) {
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}

// A negative side does not count as empty. The sum is NaN when either side is.
bool CGRectIsEmpty(CGRect r) {
    return r.size.width == 0 || r.size.height == 0 || std::isnan(r.size.width + r.size.height);
}

CGRect CGRectIntersection(CGRect r1, CGRect r2) {
    const CGFloat x0 = std::max(CGRectGetMinX(r1), CGRectGetMinX(r2));
    const CGFloat y0 = std::max(CGRectGetMinY(r1), CGRectGetMinY(r2));
    const CGFloat x1 = std::min(CGRectGetMaxX(r1), CGRectGetMaxX(r2));
    const CGFloat y1 = std::min(CGRectGetMaxY(r1), CGRectGetMaxY(r2));
    // Rectangles that only touch end here too: edges 0..10 and 10..15 give x0 = x1 = 10. The
    // negated form also sends NaN edges this way.
    if (!(x1 > x0 && y1 > y0)) {
        constexpr CGFloat inf = std::numeric_limits<CGFloat>::infinity();
        return CGRectMake(inf, inf, 0, 0);  // the platform's null rectangle
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGRect CGRectIntegral(CGRect r) {
    // The null rectangle must leave here, since its infinite edges would subtract to NaN below.
    if (CGRectIsEmpty(r)) return r;
    // Rounds outwards: x 1.2 with width 2.5 has edges 1.2 and 3.7, which become 1 and 4, so the
    // width is 3.
    const CGFloat x0 = std::floor(CGRectGetMinX(r)), y0 = std::floor(CGRectGetMinY(r));
    const CGFloat x1 = std::ceil(CGRectGetMaxX(r)), y1 = std::ceil(CGRectGetMaxY(r));
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
    return {a, b, c, d, tx, ty};
}
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
// The angle is in radians; a positive one turns the x axis towards the y axis.
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    const CGFloat c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

// The first transform's offset passes through the second. Moving by 10 and then doubling gives tx
// 20, while doubling and then moving gives tx 10.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,           t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// The new step goes in as the first argument, so under a scale of 2 a translation by 5 moves tx by
// 10.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

bool CGAffineTransformIsInvertible(CGAffineTransform t) {
    const CGFloat det = t.a * t.d - t.b * t.c;
    return det != 0 && std::isfinite(det);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    if (!CGAffineTransformIsInvertible(t)) return t;
    const CGFloat det = t.a * t.d - t.b * t.c;
    // The offset is the old one negated and taken through the inverted linear part. For scale 2
    // and tx 10, a becomes 0.5 and tx becomes -5.
    return {
        t.d / det, -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det, (t.b * t.tx - t.a * t.ty) / det};
}

bool CGAffineTransformIsIdentity(CGAffineTransform t) { return t == CGAffineTransformIdentity; }

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// A size has no position, so tx and ty are left out; a flip can make a side negative.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

// Answers the upright box around the four mapped corners, since a rotation can make any of them
// the extreme one.
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    const CGPoint corners[] = {CGPointApplyAffineTransform(CGPointMake(CGRectGetMinX(r), CGRectGetMinY(r)), t),
                               CGPointApplyAffineTransform(CGPointMake(CGRectGetMaxX(r), CGRectGetMinY(r)), t),
                               CGPointApplyAffineTransform(CGPointMake(CGRectGetMinX(r), CGRectGetMaxY(r)), t),
                               CGPointApplyAffineTransform(CGPointMake(CGRectGetMaxX(r), CGRectGetMaxY(r)), t)};
    CGFloat x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const CGPoint& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

namespace {
// Shortest text that reads back as the same number, independent of the process locale.
std::string numberText(CGFloat value) {
    char buffer[64];
    // The text is not null-terminated, so the string is built from the range up to `end`.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}
}  // namespace

std::string NSStringFromCGSizeText(CGSize size) {
    return "{" + numberText(size.width) + ", " + numberText(size.height) + "}";
}
std::string NSStringFromCGPointText(CGPoint point) {
    return "{" + numberText(point.x) + ", " + numberText(point.y) + "}";
}
std::string NSStringFromCGRectText(CGRect rect) {
    return "{" + NSStringFromCGPointText(rect.origin) + ", " + NSStringFromCGSizeText(rect.size) + "}";
}
