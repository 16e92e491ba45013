#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

#include "pixel_probe.h"
#include "platform/graphics/canvas.h"

namespace kt8::gfx {
namespace {

using testing::inkBounds;
using testing::PixelBox;

constexpr Color red{1, 0, 0, 1};
constexpr Color blue{0, 0, 1, 1};
constexpr RGBA8 opaqueRed{255, 0, 0, 255};
constexpr RGBA8 opaqueBlue{0, 0, 255, 255};

// The leading :: is needed because inside kt8::gfx a plain testing means kt8::gfx::testing, not
// googletest's namespace.
class CanvasTest : public ::testing::Test {
protected:
    Canvas canvasOn(Bitmap& bitmap, double scale) {
        auto canvas = Canvas::create(bitmap, scale);
        // An ASSERT would not compile here: it returns without a value, and this function must
        // return a Canvas.
        EXPECT_TRUE(canvas.has_value());
        return std::move(*canvas);
    }

    // The size must be one that Bitmap::create accepts, as the result is dereferenced unchecked.
    Bitmap target(int width, int height) { return std::move(*Bitmap::create(width, height)); }

    // Right and bottom are one past the last inked pixel. A blank bitmap stops at the ASSERT,
    // which leaves this helper but not the test that called it.
    static void expectInk(const Bitmap& bitmap, PixelBox expected) {
        const auto box = inkBounds(bitmap);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->left, expected.left);
        EXPECT_EQ(box->top, expected.top);
        EXPECT_EQ(box->right, expected.right);
        EXPECT_EQ(box->bottom, expected.bottom);
    }
};

TEST_F(CanvasTest, RefusesUnusableScaleOrTarget) {
    Bitmap bitmap = target(4, 4);
    for (double scale :
         {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(Canvas::create(bitmap, scale).has_value()) << scale;
    }
    // The move leaves bitmap without pixels, so it is refused even at a scale that is otherwise
    // fine.
    Bitmap taken = std::move(bitmap);
    EXPECT_FALSE(Canvas::create(bitmap, 1).has_value());
}

TEST_F(CanvasTest, FilledRectLandsOnDevicePixelsAtScale2) {
    Bitmap bitmap = target(20, 20);
    Canvas canvas = canvasOn(bitmap, 2);
    canvas.fillRect({2, 3, 4, 5}, red);
    // Left is 2 * 2, top 3 * 2, right (2 + 4) * 2 and bottom (3 + 5) * 2.
    expectInk(bitmap, {4, 6, 12, 16});
    for (int y = 6; y < 16; ++y) {
        for (int x = 4; x < 12; ++x) {
            EXPECT_EQ(bitmap.pixel(x, y), opaqueRed) << x << "," << y;
        }
    }
}

TEST_F(CanvasTest, ColourComponentsAreStraight) {
    Bitmap bitmap = target(2, 2);
    Canvas canvas = canvasOn(bitmap, 1);
    canvas.fillRect({0, 0, 2, 2}, {1, 0.5, 0, 0.5});
    const RGBA8 pixel = bitmap.pixel(1, 1);
    EXPECT_NEAR(pixel.r, 255, 1);
    // If the components were taken as already multiplied by alpha, green 0.5 at alpha 0.5 would
    // read back as about 255 instead of 128.
    EXPECT_NEAR(pixel.g, 128, 1);
    EXPECT_EQ(pixel.b, 0);
    EXPECT_NEAR(pixel.a, 128, 1);
}

TEST_F(CanvasTest, RotationMovesAPixelWhereTheMathsSays) {
    Bitmap bitmap = target(40, 40);
    Canvas canvas = canvasOn(bitmap, 1);
    // The translation comes first so that the rotation applies to the shape's own coordinates. In
    // the other order the offset would be rotated too, and the centre would land at x = -21, off
    // the bitmap.
    canvas.translate(20, 20);
    const double angle = std::numbers::pi / 2;
    const AffineTransform rotation{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
    canvas.concat(rotation);
    canvas.fillRect({5, 0, 4, 2}, red);  // centre (7, 1)

    // x' = a*x + c*y + tx, y' = b*x + d*y + ty, then the translation by (20, 20).
    const double x = rotation.a * 7 + rotation.c * 1 + 20;
    // With a quarter turn a and d are about 0, b is 1 and c is -1, so (7, 1) goes to (-1 + 20, 7 +
    // 20) = (19, 27). The corners (5, 0) and (9, 2) go to (20, 25) and (18, 29), which gives the
    // box below.
    const double y = rotation.b * 7 + rotation.d * 1 + 20;
    EXPECT_EQ(bitmap.pixel(static_cast<int>(x), static_cast<int>(y)), opaqueRed);
    expectInk(bitmap, {18, 25, 20, 29});
}

TEST_F(CanvasTest, ClipLimitsDrawingUntilRestore) {
    Bitmap bitmap = target(10, 10);
    Canvas canvas = canvasOn(bitmap, 1);
    canvas.save();
    canvas.clipToRect({2, 2, 3, 3});
    // Clips intersect and do not replace each other: x from 2 to 5 meets x from 3 to 13, leaving 3
    // to 5, while y stays 2 to 5.
    canvas.clipToRect({3, 0, 10, 10});
    canvas.fillRect({0, 0, 10, 10}, red);
    expectInk(bitmap, {3, 2, 5, 5});
    canvas.restore();
    // This square lies wholly outside the earlier clip, so it shows only if restore lifted it.
    canvas.fillRect({8, 8, 2, 2}, blue);
    EXPECT_EQ(bitmap.pixel(9, 9), opaqueBlue);
}

TEST_F(CanvasTest, BadValuesDrawNothingAndLeaveTheCanvasWorking) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Bitmap bitmap = target(10, 10);
    Canvas canvas = canvasOn(bitmap, 2);
    canvas.restore();  // unmatched

    canvas.save();
    canvas.concat({0, 0, 0, 0, 0, 0});
    canvas.fillRect({0, 0, 5, 5}, red);
    canvas.restore();
    canvas.save();
    canvas.translate(nan, 0);
    canvas.fillRect({0, 0, 5, 5}, red);
    canvas.restore();
    canvas.fillRect({nan, 0, 5, 5}, red);
    canvas.fillRect({0, 0, -5, 5}, red);
    canvas.strokeRect({1, 1, 2, 2}, nan, red);
    canvas.fillRoundedRect({1, 1, 2, 2}, nan, {nan, nan, nan, 0});
    const Point corners[] = {{0, 0}, {5, 0}, {nan, 5}};
    canvas.fillPolygon(corners, red);
    canvas.fillPolygon(std::span(corners, 2), red);  // too few to enclose anything
    EXPECT_FALSE(inkBounds(bitmap).has_value());

    canvas.fillRect({0, 0, 1, 1}, red);
    expectInk(bitmap, {0, 0, 2, 2});
}

TEST_F(CanvasTest, StrokeIsCentredOnTheEdge) {
    Bitmap bitmap = target(20, 20);
    Canvas canvas = canvasOn(bitmap, 1);
    canvas.strokeRect({5, 5, 10, 10}, 2, red);
    // A width of 2 puts 1 on each side of the edge: the outer box runs from 4 to 16 and the empty
    // inside from 6 to 14. Pixel (5, 10) is therefore in the band and (10, 10) in the hole.
    expectInk(bitmap, {4, 4, 16, 16});
    EXPECT_EQ(bitmap.pixel(5, 10), opaqueRed);
    EXPECT_EQ(bitmap.pixel(10, 10).a, 0);
}

TEST_F(CanvasTest, RoundedRectLeavesCornersEmpty) {
    Bitmap bitmap = target(20, 20);
    Canvas canvas = canvasOn(bitmap, 1);
    canvas.fillRoundedRect({0, 0, 20, 20}, 100, red);  // limited to a circle
    EXPECT_EQ(bitmap.pixel(0, 0).a, 0);
    EXPECT_EQ(bitmap.pixel(19, 19).a, 0);
    // The radius is cut to 10, half the side. The nearest corner of pixel (1, 1) to the centre is
    // (2, 2), about 11.3 away and so outside; the farthest corner of (10, 1) is about 9.1 away, so
    // that pixel is fully covered.
    EXPECT_EQ(bitmap.pixel(1, 1).a, 0);
    EXPECT_EQ(bitmap.pixel(10, 1).a, 255);
    EXPECT_EQ(bitmap.pixel(10, 10), opaqueRed);
}

TEST_F(CanvasTest, PolygonFillsWhatItsCornersEnclose) {
    Bitmap bitmap = target(20, 20);
    Canvas canvas = canvasOn(bitmap, 1);
    // A trapezoid narrowing downwards, as a balloon's neck does.
    const Point corners[] = {{0, 0}, {20, 0}, {15, 10}, {5, 10}};
    canvas.fillPolygon(corners, red);
    expectInk(bitmap, {0, 0, 20, 10});
    EXPECT_EQ(bitmap.pixel(10, 5), opaqueRed);
    EXPECT_EQ(bitmap.pixel(1, 9).a, 0) << "outside the slanted side";
    EXPECT_EQ(bitmap.pixel(18, 9).a, 0);
}

TEST_F(CanvasTest, VerticalGradientRunsTopToBottom) {
    Bitmap bitmap = target(4, 32);
    Canvas canvas = canvasOn(bitmap, 2);
    const GradientStop stops[] = {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}};
    canvas.fillVerticalGradient({0, 0, 2, 16}, stops);
    // Colour is taken near each row's centre: the first of 32 rows is about 255 * 0.5 / 32 = 4 and
    // the last about 251. Rows differ by about 8 levels, enough for a strict increase after
    // rounding.
    EXPECT_LT(bitmap.pixel(0, 0).r, 10);
    EXPECT_GT(bitmap.pixel(0, 31).r, 245);
    for (int y = 1; y < 32; ++y) {
        EXPECT_GT(bitmap.pixel(0, y).r, bitmap.pixel(0, y - 1).r) << y;
        EXPECT_EQ(bitmap.pixel(3, y), bitmap.pixel(0, y)) << y;
    }
}

TEST_F(CanvasTest, BitmapFillsTheRectangleFirstRowAtTheTop) {
    Bitmap source = target(4, 4);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            source.setPixel(x, y, y < 2 ? opaqueRed : opaqueBlue);
        }
    }
    Bitmap bitmap = target(30, 20);
    Canvas canvas = canvasOn(bitmap, 2);
    canvas.drawBitmap(source, {2, 2, 10, 6});
    expectInk(bitmap, {4, 4, 24, 16});
    for (int x = 4; x < 24; ++x) {
        // The outermost rows must be pure colour, not blended with the transparent surroundings.
        // Rows near the seam at y = 10 are left unchecked, as filtering may mix red and blue
        // there.
        EXPECT_EQ(bitmap.pixel(x, 4), opaqueRed) << x;
        EXPECT_EQ(bitmap.pixel(x, 15), opaqueBlue) << x;
    }
}

TEST_F(CanvasTest, ShrunkBitmapIsFilteredNotSampled) {
    // A one-pixel checkerboard shrunk eightfold must average to grey; point or bilinear
    // sampling would pick whole black or white pixels.
    Bitmap source = target(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
            source.setPixel(x, y, {v, v, v, 255});
        }
    }
    Bitmap bitmap = target(8, 8);
    Canvas canvas = canvasOn(bitmap, 1);
    canvas.drawBitmap(source, {0, 0, 8, 8});
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Each target pixel covers an 8 by 8 block, half of it white, so the mean is 127.5;
            // the tolerance leaves room for uneven filter weights.
            EXPECT_NEAR(bitmap.pixel(x, y).r, 128, 24) << x << "," << y;
        }
    }
}

TEST_F(CanvasTest, BitmapOpacityScalesAlpha) {
    Bitmap source = target(2, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            source.setPixel(x, y, opaqueRed);
        }
    }
    Bitmap bitmap = target(4, 4);
    Canvas canvas = canvasOn(bitmap, 1);
    canvas.drawBitmap(source, {0, 0, 4, 4}, 0.5);
    const RGBA8 pixel = bitmap.pixel(2, 2);
    EXPECT_NEAR(pixel.a, 128, 1);
    // Opacity lowers alpha only as seen through straight colours: the stored red shrinks along
    // with alpha, and dividing it out gives 255 again.
    EXPECT_EQ(pixel.r, 255);
}

}  // namespace
}  // namespace kt8::gfx
