/*
 * Counts the pixels that differ between two bitmaps over the area of the expected one, so what the
 * shown one has beyond that area has no effect.
 */
#include "tests/frontends/ScreenDifference.h"

#include <cstdlib>

namespace kt8::test {

long differingPixels(const gfx::Bitmap& shown, const gfx::Bitmap& expected, int firstRow) {
    if (shown.width() < expected.width() || shown.height() < expected.height()) return -1;
    long count = 0;
    for (int y = firstRow; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const auto p = shown.pixel(x, y), q = expected.pixel(x, y);
            // A channel at 200 against 201 still matches, while 200 against 202 counts the pixel,
            // once however many channels differ.
            if (std::abs(p.r - q.r) > 1 || std::abs(p.g - q.g) > 1 || std::abs(p.b - q.b) > 1) ++count;
        }
    return count;
}

}  // namespace kt8::test
