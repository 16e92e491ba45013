// Cutting part of an image out, and the PNG form of a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/cg/CGImage.h"
#include "platform/uikit/UIImage.h"
#include "tests/cg/picture_fixtures.h"

using namespace pictures_test;

namespace {

// Edges are rounded, not sizes: x from 1.5 to 4.6 becomes 1 to 5, so the width is 4, and y from
// 2.2 to 6.2 becomes 2 to 7, so the height is 5. A negative size extends back from the origin: x 5
// with width -3 covers 2 to 5.
TEST(ImageInRect, TheRectangleIsMadeIntegralAndCutToTheImage) {
    const CGImageRef image = share(makeBitmap(10, 8, uniqueColour));
    struct Case {
        const char* what;
        CGRect rect;
        int x, y, width, height;
    };
    const Case cases[] = {
        {"whole pixels", CGRectMake(2, 1, 3, 4), 2, 1, 3, 4},
        {"fractions grow outward", CGRectMake(1.5f, 2.2f, 3.1f, 4.0f), 1, 2, 4, 5},
        {"negative size", CGRectMake(5, 5, -3, -2), 2, 3, 3, 2},
        {"reaching out at the top left", CGRectMake(-3, -2, 6, 5), 0, 0, 3, 3},
        {"reaching out everywhere", CGRectMake(-60, -60, 640, 600), 0, 0, 10, 8},
        {"huge", CGRectMake(-1e30f, -1e30f, 2e30f, 2e30f), 0, 0, 10, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CGImageRef part = CGImageCreateWithImageInRect(image, c.rect);
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->width(), c.width);
        ASSERT_EQ(part->height(), c.height);
        // Each pixel is compared with the source colour at the cut's offset, so a part of the
        // right size taken from the wrong place fails.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(part->pixels()->pixel(x, y), uniqueColour(c.x + x, c.y + y)) << x << "," << y;
    }
}

TEST(ImageInRect, NothingWhenTheCutIsEmptyOrThereIsNoImage) {
    const CGImageRef image = share(makeBitmap(10, 8, uniqueColour));
    // Two of these only touch the image: (-5, 0, 5, 8) ends at x = 0 and (10, 0, 1, 8) starts at
    // its right edge, so neither shares a pixel with it.
    const CGRect empty[] = {
        CGRectMake(20, 20, 5, 5), CGRectMake(-5, 0, 5, 8),  CGRectMake(3, 3, 0, 2),
        CGRectMake(NAN, 0, 4, 4), CGRectMake(0, 0, NAN, 4), CGRectMake(10, 0, 1, 8),
    };
    for (const CGRect& rect : empty) {
        SCOPED_TRACE(NSStringFromCGRectText(rect));
        EXPECT_EQ(CGImageCreateWithImageInRect(image, rect), nullptr);
    }
    EXPECT_EQ(CGImageCreateWithImageInRect(nullptr, CGRectMake(0, 0, 1, 1)), nullptr);
}

// The pool lives as long as the fixture, so autoreleased objects last until the test ends.
class PNGRepresentation : public ::testing::Test {
    NSAutoreleasePool pool;
};

TEST_F(PNGRepresentation, RoundTripsTheStoredPixelsWithTranslucency) {
    const CGImageRef stored = share(makeBitmap(6, 4, [](int x, int y) {
        // The largest values, 200, 180 and 250, fit in a byte. Column 0 is fully transparent and
        // the others have alphas from 50 to 250.
        return RGBA8{std::uint8_t(40 * x), std::uint8_t(60 * y), 200, std::uint8_t(x == 0 ? 0 : 50 * x)};
    }));
    NSData* png = UIImagePNGRepresentation(UIImage::imageWithCGImage(stored, 2, UIImageOrientationRight));
    ASSERT_NE(png, nullptr);
    UIImage* back = UIImage::imageWithData(png);
    ASSERT_NE(back, nullptr);
    // The image went in turned right, but the pixels come back unrotated and the orientation comes
    // back as up: the PNG carries the stored bitmap only.
    EXPECT_EQ(*back->CGImage()->pixels(), *stored->pixels());
    EXPECT_EQ(back->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(UIImagePNGRepresentation(nullptr), nullptr);
}

}  // namespace
