#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/bitmap_draw.h"

namespace kt8::gfx {
namespace {

// A bitmap of varied colours, some translucent, from a simple generator.
Bitmap patterned(int width, int height, std::uint32_t seed) {
    auto bitmap = Bitmap::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525 + 1013904223;
            const auto a = static_cast<std::uint8_t>((seed >> 24) % 3 == 0 ? 120 + (seed >> 8) % 100 : 255);
            bitmap->setPixel(x, y,
                             {static_cast<std::uint8_t>(seed >> 16), static_cast<std::uint8_t>(x * 20 + y),
                              static_cast<std::uint8_t>(y * 30), a});
        }
    }
    return std::move(*bitmap);
}

struct Channels {
    double c[4]{};  // premultiplied blue, green, red, alpha, 0..255
};

Channels channelsOf(std::uint32_t argb) {
    return {{double(argb & 0xFF), double(argb >> 8 & 0xFF), double(argb >> 16 & 0xFF), double(argb >> 24)}};
}

// What the drawing should give, worked out independently in floating point: the source's pixel
// centres sampled bilinearly with its edges extended, times the share of the target pixel that
// the mapped source rectangle covers (counted on a fine grid), over what was there.
// A target point taken back into the source through the inverse of `m`.
std::pair<double, double> sourcePointOf(const AffineTransform& m, double tx, double ty) {
    const double det = m.a * m.d - m.b * m.c;
    const double dx = tx - m.tx, dy = ty - m.ty;
    return {(m.d * dx - m.c * dy) / det, (-m.b * dx + m.a * dy) / det};
}

// Whether a target point lies on the source rectangle drawn through `m`.
bool onSource(const AffineTransform& m, int sourceWidth, int sourceHeight, double tx, double ty) {
    const auto [u, v] = sourcePointOf(m, tx, ty);
    return u >= 0 && u <= sourceWidth && v >= 0 && v <= sourceHeight;
}

Channels expectedPixel(const Bitmap& source, const AffineTransform& m, Channels under, int x, int y) {
    const auto toSource = [&](double tx, double ty) { return sourcePointOf(m, tx, ty); };
    const auto covers = [&](double tx, double ty) { return onSource(m, source.width(), source.height(), tx, ty); };
    constexpr int kGrid = 32;
    int inside = 0;
    // The mapped rectangle is convex: with all four corners of the pixel in it, so is the pixel.
    if (covers(x, y) && covers(x + 1, y) && covers(x, y + 1) && covers(x + 1, y + 1)) {
        inside = kGrid * kGrid;
    } else {
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) inside += covers(x + (i + 0.5) / kGrid, y + (j + 0.5) / kGrid);
    }
    const double coverage = double(inside) / (kGrid * kGrid);
    const auto [u, v] = toSource(x + 0.5, y + 0.5);
    const double su = u - 0.5, sv = v - 0.5;
    const int x0 = int(std::floor(su)), y0 = int(std::floor(sv));
    const double fx = su - x0, fy = sv - y0;
    const auto tap = [&](int px, int py) {
        return channelsOf(
            source.argbRow(std::clamp(py, 0, source.height() - 1))[std::clamp(px, 0, source.width() - 1)]);
    };
    Channels sample;
    for (int k = 0; k < 4; ++k) {
        sample.c[k] = (tap(x0, y0).c[k] * (1 - fx) + tap(x0 + 1, y0).c[k] * fx) * (1 - fy) +
                      (tap(x0, y0 + 1).c[k] * (1 - fx) + tap(x0 + 1, y0 + 1).c[k] * fx) * fy;
    }
    Channels out;
    const double alpha = sample.c[3] * coverage / 255;
    for (int k = 0; k < 4; ++k) out.c[k] = sample.c[k] * coverage + under.c[k] * (1 - alpha);
    return out;
}

TEST(DrawBitmapMapped, EveryPixelIsTheBilinearSampleTimesTheCoveredShareOverWhatWasThere) {
    struct Case {
        const char* name;
        AffineTransform map;
        int sourceWidth, sourceHeight, targetSide;
    };
    const double c = std::cos(0.1309), s = std::sin(0.1309);
    const Case cases[] = {
        {"half a pixel across", {1, 0, 0, 1, 3.5, 2.25}, 9, 7, 16},
        {"scaled up 2.5", {2.5, 0, 0, 2.5, 1.3, 0.7}, 6, 5, 20},
        {"mirrored and shrunk", {-0.6, 0, 0, 0.75, 14.2, 1}, 20, 16, 16},
        {"turned 7.5 degrees", {c, s, -s, c, 6, 3}, 15, 11, 24},
        {"turned and sheared", {0.9, -0.4, 0.5, 1.1, 5, 12}, 12, 10, 26},
        // Large enough to be drawn in bands; the bands must not show.
        {"turned large", {c * 1.2, s * 1.2, -s * 1.2, c * 1.2, 30, -10}, 200, 180, 260},
    };
    for (const Case& k : cases) {
        const Bitmap source = patterned(k.sourceWidth, k.sourceHeight, 7);
        Bitmap target = patterned(k.targetSide, k.targetSide, 99);
        const Bitmap before = target.copy();
        drawBitmapMapped(target, source, k.map);
        double worst = 0;
        for (int y = 0; y < k.targetSide; ++y) {
            for (int x = 0; x < k.targetSide; ++x) {
                const Channels want = expectedPixel(source, k.map, channelsOf(before.argbRow(y)[x]), x, y);
                const Channels got = channelsOf(target.argbRow(y)[x]);
                for (int ch = 0; ch < 4; ++ch) worst = std::max(worst, std::abs(want.c[ch] - got.c[ch]));
            }
        }
        // Seven-bit weights and a 32-by-32 grid for the coverage leave a few levels of slack.
        EXPECT_LE(worst, 4.0) << k.name;
    }
}

// The drawing's own arithmetic for a wholly covered pixel, restated one channel at a time: the
// taps weighed by 7-bit fractions of the sample point, rounded back to 8 bits down the columns
// and then across, and the sample laid over what was there as pixman rounds it.
std::uint32_t exactPixel(const Bitmap& source, double su, double sv, std::uint32_t under) {
    const double x0 = std::floor(su), y0 = std::floor(sv);
    const auto fx = static_cast<std::uint32_t>((su - x0) * 128), fy = static_cast<std::uint32_t>((sv - y0) * 128);
    const auto tap = [&](double px, double py, int shift) {
        const int x = std::clamp(static_cast<int>(px), 0, source.width() - 1);
        return source.argbRow(std::clamp(static_cast<int>(py), 0, source.height() - 1))[x] >> shift & 0xFF;
    };
    std::uint32_t sample = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t left = (tap(x0, y0, shift) * (128 - fy) + tap(x0, y0 + 1, shift) * fy + 64) >> 7;
        const std::uint32_t right = (tap(x0 + 1, y0, shift) * (128 - fy) + tap(x0 + 1, y0 + 1, shift) * fy + 64) >> 7;
        sample |= ((left * (128 - fx) + right * fx + 64) >> 7) << shift;
    }
    const std::uint32_t alpha = sample >> 24;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t t = (under >> shift & 0xFF) * (255 - alpha) + 0x80;
        out |= std::min<std::uint32_t>((sample >> shift & 0xFF) + ((t + (t >> 8)) >> 8), 255) << shift;
    }
    return out;
}

// Wholly covered pixels are drawn to the bit by the arithmetic above, however the drawing is cut
// into bands, row groups and column blocks and whichever vector unit does it. The maps are made
// of shears and quarter turns with few binary digits, so every sample point is exact in fixed
// point and the expected pixels do not depend on how the points are stepped.
TEST(DrawBitmapMapped, WhollyCoveredPixelsFollowTheFixedPointArithmeticExactly) {
    struct Case {
        const char* name;
        double shearX, shearY;  // multiples of 1/2048
        bool quarterTurn;
        double scale;
        bool translucent;
    };
    const Case cases[] = {
        {"turned a little", 267.0 / 2048, -135.0 / 2048, false, 1, false},
        {"turned a little, translucent", -301.0 / 2048, 77.0 / 2048, false, 1, true},
        {"a quarter turn and a little, down the source's columns", 267.0 / 2048, -135.0 / 2048, true, 1, false},
        {"a quarter turn and a little, translucent", 129.0 / 2048, 411.0 / 2048, true, 1, true},
        {"turned and enlarged", 555.0 / 2048, -93.0 / 2048, true, 2, false},
        {"turned and shrunk", -1001.0 / 2048, 263.0 / 2048, false, 0.5, true},
    };
    const int side = 300, sourceWidth = 260, sourceHeight = 230;
    for (const Case& k : cases) {
        // A shear along x after one along y has determinant 1; turning and scaling by a power
        // of two keeps the inverse exact too.
        AffineTransform map{1 + k.shearX * k.shearY, k.shearY, k.shearX, 1, 0, 0};
        if (k.quarterTurn) map = {-map.b, map.a, -map.d, map.c, 0, 0};
        map = {map.a * k.scale, map.b * k.scale, map.c * k.scale, map.d * k.scale, 0, 0};
        // The source's centre to a point near the target's, an odd number of 1/256ths off.
        map.tx = side / 2.0 + 3.0 / 256 - (map.a * sourceWidth + map.c * sourceHeight) / 2;
        map.ty = side / 2.0 - 5.0 / 256 - (map.b * sourceWidth + map.d * sourceHeight) / 2;
        Bitmap source = patterned(sourceWidth, sourceHeight, 11);
        if (!k.translucent) {
            for (int y = 0; y < sourceHeight; ++y)
                for (int x = 0; x < sourceWidth; ++x) source.argbRow(y)[x] |= 0xFF000000;
        }
        Bitmap target = patterned(side, side, 23);
        const Bitmap before = target.copy();
        drawBitmapMapped(target, source, map);
        const auto inside = [&](double x, double y) { return onSource(map, sourceWidth, sourceHeight, x, y); };
        int checked = 0, wrong = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (!inside(x, y) || !inside(x + 1, y) || !inside(x, y + 1) || !inside(x + 1, y + 1)) continue;
                const auto [u, v] = sourcePointOf(map, x + 0.5, y + 0.5);
                const std::uint32_t want = exactPixel(source, u - 0.5, v - 0.5, before.argbRow(y)[x]);
                ++checked;
                if (target.argbRow(y)[x] != want && ++wrong <= 3) {
                    ADD_FAILURE() << k.name << " at " << x << "," << y << ": " << std::hex << target.argbRow(y)[x]
                                  << " instead of " << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << k.name;
        EXPECT_GT(checked, side * side / 8) << k.name;
    }
}

TEST(DrawBitmapMapped, QuarterTurnsCopyPixelsExactly) {
    const Bitmap source = patterned(5, 3, 3);
    // A quarter turn clockwise about the origin, then moved back into view, as single-precision
    // callers give it: the sine a hair off one.
    const AffineTransform turn{-4.37e-8, 1, -1, -4.37e-8, 3.0002, 0};
    auto target = Bitmap::create(3, 5);
    drawBitmapMapped(*target, source, turn);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(target->argbRow(y)[x], source.argbRow(2 - x)[y]) << x << "," << y;
}

TEST(DrawBitmapMapped, MapsThatCannotBeInvertedOrAreNotFiniteDrawNothing) {
    const Bitmap source = patterned(4, 4, 1);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    for (const AffineTransform& map :
         {AffineTransform{0, 0, 0, 0, 1, 1}, AffineTransform{1, 2, 2, 4, 0, 0}, AffineTransform{inf, 0, 0, 1, 0, 0},
          AffineTransform{1, 0, 0, 1, nan, 0}, AffineTransform{1e300, 0, 0, 1e300, -1e300, 1e308}}) {
        auto target = Bitmap::create(8, 8);
        drawBitmapMapped(*target, source, map);
        EXPECT_TRUE(*target == *Bitmap::create(8, 8));
    }
}

// Maps as wild as gestures can make them: shrunk to nothing, blown up beyond any bitmap, moved
// far away. Nothing may be written outside the box around the mapped source.
TEST(DrawBitmapMapped, ExtremeMapsTouchNothingOutsideTheDrawing) {
    const Bitmap source = patterned(9, 6, 5);
    std::uint32_t seed = 42;
    const auto next = [&seed](double low, double high) {
        seed = seed * 1664525 + 1013904223;
        return low + (high - low) * (seed >> 8) / double(1 << 24);
    };
    for (int i = 0; i < 300; ++i) {
        const double scale = std::pow(10.0, next(-9, 9)), angle = next(-7, 7);
        const double shift = std::pow(10.0, next(-1, 12)) * (next(0, 1) < 0.5 ? -1 : 1);
        const AffineTransform map{
            scale * std::cos(angle), scale * std::sin(angle) * next(0.5, 1.5), -scale * std::sin(angle),
            scale * std::cos(angle), next(-20, 40) + (i % 3 == 0 ? shift : 0), next(-20, 40)};
        Bitmap target = patterned(24, 24, 77);
        const Bitmap before = target.copy();
        drawBitmapMapped(target, source, map);
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {9.0, 0.0}, {0.0, 6.0}, {9.0, 6.0}}) {
            const double tx = map.a * x + map.c * y + map.tx, ty = map.b * x + map.d * y + map.ty;
            minX = std::min(minX, tx), maxX = std::max(maxX, tx), minY = std::min(minY, ty), maxY = std::max(maxY, ty);
        }
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const bool outside = x + 1 < minX || x > maxX || y + 1 < minY || y > maxY;
                if (outside) {
                    ASSERT_EQ(target.argbRow(y)[x], before.argbRow(y)[x]) << "map " << i << " at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kt8::gfx
