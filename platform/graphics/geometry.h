#pragma once
// Geometry of the drawing layer. It is always double precision: the platform above converts
// from its own data model's geometry at the boundary, so nothing here depends on it.

namespace kt8::gfx {

struct Point {
    double x = 0;
    double y = 0;
};

struct Size {
    double width = 0;
    double height = 0;
};

// Top-left origin, y down, in the caller's units (points on a canvas).
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The platform's affine convention: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;
};

}  // namespace kt8::gfx
