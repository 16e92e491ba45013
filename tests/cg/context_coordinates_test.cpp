// Where a drawn bitmap lands: a plain bitmap context is y up from its bottom-left corner, an
// image context for UI is y down from its top-left, and a bitmap's first row goes along the
// top of its rectangle in the context's own space.
#include <gtest/gtest.h>

#include "platform/cg/CGContext.h"
#include "platform/uikit/UIGraphics.h"
#include "tests/cg/picture_fixtures.h"

using namespace pictures_test;

namespace {

constexpr RGBA8 kMarker{255, 0, 0, 255};
constexpr RGBA8 kBody{0, 0, 255, 255};
constexpr RGBA8 kClear{0, 0, 0, 0};

// 4 x 3 with only its first row's first pixel marked.
CGImageRef markedImage() {
    return share(makeBitmap(4, 3, [](int x, int y) { return x == 0 && y == 0 ? kMarker : kBody; }));
}

// Where the marker and the drawn area are in a context's pixels (x right, y down from row 0).
struct Landing {
    int markerX, markerY;
    int left, top;  // of the 4 x 3 drawn area
};

Landing landingIn(const CGImageRef& image) {
    const auto pixels = image->pixels();
    Landing found{-1, -1, pixels->width(), pixels->height()};
    for (int y = 0; y < pixels->height(); ++y)
        for (int x = 0; x < pixels->width(); ++x) {
            const RGBA8 p = pixels->pixel(x, y);
            if (p == kMarker) {
                found.markerX = x;
                found.markerY = y;
            }
            if (p.a != 0) {
                found.left = std::min(found.left, x);
                found.top = std::min(found.top, y);
            }
        }
    return found;
}

CGContextRef plainContext(std::size_t width, std::size_t height) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, rgb,
                                                 kCGBitmapByteOrder32Host | kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    return context;
}

TEST(BitmapContextSpace, OriginIsBottomLeftAndImagesStandUpright) {
    struct Case {
        const char* what;
        CGFloat tx, ty;
        Landing expected;
    };
    // In an 8 x 6 context the rectangle (0, 0, 4, 3) covers the bottom-left rows 3 to 5.
    const Case cases[] = {
        {"at the origin", 0, 0, {0, 3, 0, 3}},
        {"moved right 2 and up 1", 2, 1, {2, 2, 2, 2}},
        {"moved up 3 to the top", 0, 3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGContextRef context = plainContext(8, 6);
        ASSERT_NE(context, nullptr);
        CGContextTranslateCTM(context, c.tx, c.ty);
        CGContextDrawImage(context, CGRectMake(0, 0, 4, 3), markedImage());
        const Landing got = landingIn(CGBitmapContextCreateImage(context));
        EXPECT_EQ(got.markerX, c.expected.markerX);
        EXPECT_EQ(got.markerY, c.expected.markerY);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        CGContextRelease(context);
    }
}

TEST(BitmapContextSpace, WholeContextDrawIsAnExactCopy) {
    const CGImageRef source = share(makeBitmap(7, 5, uniqueColour));
    CGContextRef context = plainContext(7, 5);
    CGContextDrawImage(context, CGRectMake(0, 0, 7, 5), source);
    EXPECT_EQ(*CGBitmapContextCreateImage(context)->pixels(), *source->pixels());
    CGContextRelease(context);
}

class ImageContextSpace : public ::testing::Test {
    NSAutoreleasePool pool;
};

TEST_F(ImageContextSpace, OriginIsTopLeftSoAPlainDrawIsUpsideDown) {
    UIGraphicsBeginImageContext(CGSizeMake(8, 6));
    CGContextDrawImage(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 4, 3), markedImage());
    UIImage* drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(drawn, nullptr);
    const Landing got = landingIn(drawn->CGImage());
    // Top-left rectangle, first row along its top edge in y-down space: the bottom.
    EXPECT_EQ(got.left, 0);
    EXPECT_EQ(got.top, 0);
    EXPECT_EQ(got.markerX, 0);
    EXPECT_EQ(got.markerY, 2);
}

TEST_F(ImageContextSpace, FlippingBackStandsTheImageUpAtTheTop) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 3), NO, 2);
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextTranslateCTM(context, 0, 3);
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawImage(context, CGRectMake(0, 0, 4, 3), markedImage());
    UIImage* drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->scale(), 2);
    EXPECT_EQ(drawn->size(), CGSizeMake(4, 3));
    ASSERT_EQ(drawn->CGImage()->width(), 8);
    // At scale 2 the marked pixel is drawn over the top-left 2 x 2 pixels, blended with its
    // neighbours by the filter except at the very corner.
    const auto pixels = drawn->CGImage()->pixels();
    EXPECT_EQ(pixels->pixel(0, 0), kMarker);
    EXPECT_EQ(pixels->pixel(7, 0), kBody);
    EXPECT_EQ(pixels->pixel(0, 5), kBody);
    EXPECT_EQ(pixels->pixel(7, 5), kBody);
}

TEST_F(ImageContextSpace, ContextsNestAndARefusedSizeKeepsBeginAndEndPaired) {
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
    UIGraphicsBeginImageContext(CGSizeMake(3, 2));
    CGContextRef outer = UIGraphicsGetCurrentContext();
    ASSERT_NE(outer, nullptr);
    for (CGSize refused : {CGSizeMake(0, 5), CGSizeMake(5, -1), CGSizeMake(NAN, 5), CGSizeMake(40000, 1)}) {
        UIGraphicsBeginImageContext(refused);
        EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
        EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
        UIGraphicsEndImageContext();
        EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    }
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), CGSizeMake(3, 2));
    EXPECT_EQ(image->CGImage()->pixels()->pixel(1, 1), kClear);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST_F(ImageContextSpace, OpaqueContextsStartBlackAndGiveOpaqueImages) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(8, 6), YES, 1);
    CGContextDrawImage(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 4, 3), markedImage());
    UIImage* drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->CGImage()->pixels()->pixel(7, 5), (RGBA8{0, 0, 0, 255}));
    EXPECT_EQ(drawn->CGImage()->pixels()->pixel(0, 2), kMarker);
}

}  // namespace
