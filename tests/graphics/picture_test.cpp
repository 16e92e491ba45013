// Pictures kept as drawings must give the pixels that drawing at once would have given, however
// they are asked for: whole, a few rows at a time, in parts, or written out as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/graphics/bitmap_draw.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/png_codec.h"

namespace kt8::gfx {
namespace {

// Smooth in both directions with a few translucent pixels, so both a misplaced sample and
// a wrong blend show.
Bitmap patterned(int width, int height) {
    Bitmap bitmap = *Bitmap::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto alpha = static_cast<std::uint8_t>((x * 7 + y * 3) % 41 == 0 ? 90 : 255);
            bitmap.setPixel(x, y,
                            {static_cast<std::uint8_t>(x * 255 / width), static_cast<std::uint8_t>(y * 255 / height),
                             static_cast<std::uint8_t>((x + y) % 256), alpha});
        }
    return bitmap;
}

// What drawing `source` through `map` onto a fresh canvas gives, made at once.
Bitmap drawnAtOnce(const Bitmap& source, const AffineTransform& map, int width, int height) {
    Bitmap canvas = *Bitmap::create(width, height);
    drawBitmapMapped(canvas, source, map);
    return canvas;
}

// The largest difference of any channel of any pixel, straight colour and alpha.
int largestDifference(const Bitmap& got, const Bitmap& expected, int left = 0, int top = 0) {
    int largest = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const std::uint32_t a = got.argbRow(y)[x], b = expected.argbRow(top + y)[left + x];
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
    return largest;
}

AffineTransform turnedAbout(double radians, double cx, double cy, double tx, double ty) {
    const double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, tx - c * cx + s * cy, ty - s * cx - c * cy};
}

// Rows are drawn into a bitmap translated from the canvas, whose sample points round a little
// differently; a 7-bit weight may then tip over by one step.
constexpr int kRoundingLevels = 2;

TEST(Picture, ADrawingAskedForWholeInRowsOrInPartsIsTheDrawingMadeAtOnce) {
    const auto source = Picture::holding(patterned(61, 47));
    const AffineTransform map = turnedAbout(0.1309, 30.5, 23.5, 40, 35);
    const Bitmap expected = drawnAtOnce(*source->pixels(), map, 80, 70);
    const PictureRef drawing = Picture::drawing(source, map, 80, 70, false);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->pixelsAtHand(), nullptr);

    Bitmap rows = *Bitmap::create(80, 9);
    for (int top = 0; top + rows.height() <= 70; top += rows.height()) {
        drawing->drawRows(rows, top);
        ASSERT_LE(largestDifference(rows, expected, 0, top), kRoundingLevels) << "rows from " << top;
    }
    const PictureRef part = Picture::region(drawing, 11, 13, 50, 40);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->pixelsAtHand(), nullptr);
    EXPECT_LE(largestDifference(*part->pixels(), expected, 11, 13), kRoundingLevels);
    EXPECT_EQ(*drawing->pixels(), expected);
    // Once made, the pixels are all a drawing needs: a photo it was drawn from is let go.
    EXPECT_EQ(source.use_count(), 1);
    Bitmap again = *Bitmap::create(80, 70);
    drawing->drawRows(again, 0);
    EXPECT_EQ(again, expected);
}

TEST(Picture, ACanvasAQuarterTurnFillsIsDrawnFromItsSourceOnlyWhenThatGivesTheSamePixels) {
    struct Case {
        const char* what;
        AffineTransform turn;
        int width, height;
        bool opaque;
        bool drawnThroughSource;
    };
    const Bitmap stored = patterned(31, 23);
    const Case cases[] = {
        {"a clockwise quarter turn", {0, 1, -1, 0, 23, 0}, 23, 31, false, true},
        {"a mirror", {-1, 0, 0, 1, 31, 0}, 31, 23, false, true},
        {"a quarter turn that leaves a transparent column", {0, 1, -1, 0, 24, 0}, 24, 31, false, false},
        // An opaque canvas puts the translucent pixels on black.
        {"a quarter turn onto an opaque canvas", {0, 1, -1, 0, 23, 0}, 23, 31, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureRef turned =
            Picture::drawing(Picture::holding(stored.copy()), c.turn, c.width, c.height, c.opaque);
        const AffineTransform twist = turnedAbout(0.3, c.width / 2.0, c.height / 2.0, 25, 25);
        const PictureRef twisted = Picture::drawing(turned, twist, 50, 50, false);
        Bitmap turnedAtOnce = drawnAtOnce(stored, c.turn, c.width, c.height);
        if (c.opaque) makeOpaque(turnedAtOnce);
        const Bitmap expected = drawnAtOnce(turnedAtOnce, twist, 50, 50);

        Bitmap rows = *Bitmap::create(50, 50);
        twisted->drawRows(rows, 0);
        EXPECT_LE(largestDifference(rows, expected), kRoundingLevels);
        EXPECT_EQ(turned->pixelsAtHand() == nullptr, c.drawnThroughSource);
    }
}

TEST(Picture, AChainOfDrawingsIsMadeAsItGrowsAndEndsAsDrawingEachAtOnceWould) {
    const AffineTransform nudge = turnedAbout(0.01, 15, 12, 15.25, 12);
    Bitmap expected = patterned(30, 24);
    PictureRef last = Picture::holding(expected.copy());
    std::vector<PictureRef> chain;
    for (int i = 0; i < 40; ++i) {
        expected = drawnAtOnce(expected, nudge, 30, 24);
        chain.push_back(last = Picture::drawing(last, nudge, 30, 24, false));
    }
    EXPECT_TRUE(
        std::any_of(chain.begin(), chain.end(), [](const PictureRef& p) { return p->pixelsAtHand() != nullptr; }));
    EXPECT_EQ(*last->pixels(), expected);
}

TEST(Picture, AnOpaqueCanvasEndsOpaqueEverywhereAndBlackWhereNothingWasDrawn) {
    const PictureRef drawing =
        Picture::drawing(Picture::holding(patterned(20, 20)), {0.5, 0, 0, 0.5, 0, 0}, 20, 20, true);
    const auto pixels = drawing->pixels();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(pixels->pixel(x, y).a, 255) << x << "," << y;
    EXPECT_EQ(pixels->pixel(15, 15), (RGBA8{0, 0, 0, 255}));
    EXPECT_NE(pixels->pixel(2, 2), (RGBA8{0, 0, 0, 255}));
}

TEST(Picture, PartsShareHeldPixelsAndOnlyPartsWhollyInsideAreGiven) {
    const PictureRef held = Picture::holding(patterned(10, 8));
    const PictureRef part = Picture::region(held, 2, 3, 5, 4);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->pixelsAtHand()->argbRow(0), held->pixels()->argbRow(3) + 2);
    const PictureRef drawing = Picture::drawing(held, {}, 10, 8, false);
    struct Outside {
        int x, y, width, height;
    };
    for (const Outside& o :
         {Outside{-1, 0, 5, 5}, {0, -1, 5, 5}, {6, 0, 5, 5}, {0, 5, 5, 4}, {0, 0, 0, 5}, {0, 0, 5, 0}}) {
        EXPECT_EQ(Picture::region(held, o.x, o.y, o.width, o.height), nullptr) << o.x << "," << o.y;
        EXPECT_EQ(Picture::region(drawing, o.x, o.y, o.width, o.height), nullptr) << o.x << "," << o.y;
    }
    EXPECT_EQ(Picture::region(nullptr, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(Picture::drawing(held, {}, 0, 5, false), nullptr);
    EXPECT_EQ(Picture::drawing(held, {}, 40000, 5, false), nullptr);
}

TEST(Picture, ADrawingIsWrittenAsAPNGWithoutEverBeingMadeWhole) {
    // Tall enough for several stripes of rows, each drawn a few rows at a time.
    const auto source = Picture::holding(patterned(1200, 1300));
    const AffineTransform map = turnedAbout(0.1309, 600, 650, 600, 650);
    const PictureRef part = Picture::region(Picture::drawing(source, map, 1300, 1400, false), 50, 40, 1150, 1250);
    ASSERT_NE(part, nullptr);
    const auto written = decodePNG(encodePNG(*part));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(part->pixelsAtHand(), nullptr);
    const Bitmap expected = drawnAtOnce(*source->pixels(), map, 1300, 1400);
    EXPECT_LE(largestDifference(*written, expected, 50, 40), kRoundingLevels);
}

}  // namespace
}  // namespace kt8::gfx
