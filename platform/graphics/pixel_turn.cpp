/*
 * Rounds small noise out of a map's six entries, then tests them exactly for an axis swap or
 * mirror with whole offsets; also chains two maps.
 */
#include "platform/graphics/pixel_turn.h"

#include <cmath>

namespace kt8::gfx {

namespace {

// Offsets beyond this are far outside any bitmap.
constexpr double kFar = double(1 << 24);

double snapped(double v, double tolerance) {
    const double whole = std::round(v);
    return std::abs(v - whole) <= tolerance ? whole : v;
}

bool isUnitOrZero(double v) { return v == 0 || v == 1 || v == -1; }

}  // namespace

std::optional<AffineTransform> wholePixelTurn(const AffineTransform& map) {
    // The linear entries get the tighter tolerance because coordinates multiply their error: 1e-6
    // across 10000 pixels is already 0.01 pixel.
    const AffineTransform m{snapped(map.a, 1e-6), snapped(map.b, 1e-6),  snapped(map.c, 1e-6),
                            snapped(map.d, 1e-6), snapped(map.tx, 1e-3), snapped(map.ty, 1e-3)};
    // The last sum rejects maps that flatten the plane: a = b = 1, c = d = 0 passes the other two.
    const bool axisAligned = isUnitOrZero(m.a) && isUnitOrZero(m.b) && isUnitOrZero(m.c) && isUnitOrZero(m.d) &&
                             std::abs(m.a) + std::abs(m.c) == 1 && std::abs(m.b) + std::abs(m.d) == 1 &&
                             std::abs(m.a) + std::abs(m.b) == 1;
    // A NaN offset passes the range tests but is refused here, as it never equals its floor.
    if (!axisAligned || std::abs(m.tx) > kFar || std::abs(m.ty) > kFar || m.tx != std::floor(m.tx) ||
        m.ty != std::floor(m.ty)) {
        return std::nullopt;
    }
    return m;
}

AffineTransform then(const AffineTransform& first, const AffineTransform& second) {
    // The first offset goes through the second map's linear part: (5, 0) before a turn with b = 1,
    // c = -1 becomes (0, 5).
    return {first.a * second.a + first.b * second.c,
            first.a * second.b + first.b * second.d,
            first.c * second.a + first.d * second.c,
            first.c * second.b + first.d * second.d,
            first.tx * second.a + first.ty * second.c + second.tx,
            first.tx * second.b + first.ty * second.d + second.ty};
}

}  // namespace kt8::gfx
