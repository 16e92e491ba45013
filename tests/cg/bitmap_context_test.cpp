// Which bitmap contexts can be made, and how images describe their own pixels.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/cg/CGContext.h"
#include "tests/cg/picture_fixtures.h"

using namespace pictures_test;

namespace {

// Pins down which layouts CGBitmapContextCreate accepts, what an image reports about its own
// pixels, and how contexts and images handle ownership, drawing and transforms. The tests describe
// a context as a Request whose defaults form an acceptable one, so a table row states just what
// differs, and create() passes it on. Contexts are plain references that a test must release by
// hand, while CGImageRef is an object that starts out null and can be left to clean up after
// itself.
constexpr CGBitmapInfo kWorkingInfo = kCGBitmapByteOrder32Host | kCGImageAlphaPremultipliedFirst;

// Designated initialisers must follow the order of declaration, so a new field's place here
// decides where table rows may name it.
struct Request {
    const char* what;
    void* data = nullptr;
    // 0 bytes per row lets the context choose its own row length.
    std::size_t width = 16, height = 8, bitsPerComponent = 8, bytesPerRow = 0;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGBitmapInfo info = kWorkingInfo;
};

// Gives null for a refused request; otherwise the caller owns the context and has to release it.
CGContextRef create(const Request& r) {
    return CGBitmapContextCreate(r.data, r.width, r.height, r.bitsPerComponent, r.bytesPerRow, r.space, r.info);
}

TEST(BitmapContextCreate, RefusesWhatItCannotHold) {
    // Exactly the 16 by 8 pixels of four bytes that the default request needs, so the refusal
    // comes from passing memory at all and not from its size.
    std::uint32_t callerMemory[16 * 8] = {};
    // Rows sit just past a limit where there is one: 32768 is one over the largest side, and 60
    // bytes is short of 16 * 4 = 64. 20000 by 20000 keeps both sides legal but asks for 400
    // million pixels, and SIZE_MAX would wrap if multiplied by four. The grey row also drops
    // alpha, the usual pairing for grey, so that the colour space is what gets refused.
    const Request refused[] = {
        {.what = "zero width", .width = 0},
        {.what = "zero height", .height = 0},
        {.what = "side beyond the limit", .width = 32768},
        {.what = "too many pixels", .width = 20000, .height = 20000},
        {.what = "absurd width", .width = SIZE_MAX},
        {.what = "caller memory", .data = callerMemory},
        {.what = "16-bit components", .bitsPerComponent = 16},
        {.what = "5-bit components", .bitsPerComponent = 5},
        {.what = "row shorter than the width", .bytesPerRow = 60},
        {.what = "no colour space", .space = nullptr},
        {.what = "grey colour space", .space = CGColorSpaceCreateDeviceGray(), .info = kCGImageAlphaNone},
        {.what = "float components", .info = kWorkingInfo | kCGBitmapFloatComponents},
        {.what = "no alpha", .info = kCGImageAlphaNone},
        {.what = "straight alpha first", .info = kCGImageAlphaFirst},
        {.what = "straight alpha last", .info = kCGImageAlphaLast},
        {.what = "alpha only", .info = kCGImageAlphaOnly},
        {.what = "16-bit byte order", .info = kCGBitmapByteOrder16Little | kCGImageAlphaPremultipliedFirst},
        {.what = "unknown alpha value", .info = 9},
    };
    for (const Request& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(create(r), nullptr);
    }
}

TEST(BitmapContextCreate, AcceptsEightBitRGBWithPremultipliedOrSkippedAlpha) {
    // 128 bytes is twice the 64 that a row needs, so padding is allowed. 32767 is the longest
    // side, here with a single row to keep the pixel count small.
    const Request accepted[] = {
        {.what = "the working layout"},
        {.what = "premultiplied last", .info = kCGImageAlphaPremultipliedLast},
        {.what = "premultiplied first, big-endian", .info = kCGBitmapByteOrder32Big | kCGImageAlphaPremultipliedFirst},
        {.what = "skip first", .info = kCGBitmapByteOrder32Little | kCGImageAlphaNoneSkipFirst},
        {.what = "skip last", .info = kCGImageAlphaNoneSkipLast},
        {.what = "padded rows", .bytesPerRow = 128},
        {.what = "largest side", .width = 32767, .height = 1},
    };
    for (const Request& r : accepted) {
        SCOPED_TRACE(r.what);
        CGContextRef context = create(r);
        // Stops before the size checks and the release, which need a real context.
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(CGBitmapContextGetWidth(context), r.width);
        EXPECT_EQ(CGBitmapContextGetHeight(context), r.height);
        CGContextRelease(context);
    }
}

TEST(BitmapContextCreate, AnImagesOwnDescriptionMakesAContextOfItsKind) {
    const CGImageRef image = share(makeBitmap(5, 3, uniqueColour));
    EXPECT_EQ(CGImageGetWidth(image), 5u);
    EXPECT_EQ(CGImageGetHeight(image), 3u);
    EXPECT_EQ(CGImageGetBitsPerComponent(image), 8u);
    EXPECT_EQ(CGImageGetBitsPerPixel(image), 32u);
    EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(image)), kCGColorSpaceModelRGB);
    EXPECT_EQ(CGImageGetAlphaInfo(image), kCGImageAlphaPremultipliedFirst);
    // Component size, colour space and layout come straight from the image, the usual way to make
    // a matching context, so an image must never report a layout that creation refuses.
    CGContextRef context = CGBitmapContextCreate(nullptr, 5, 3, CGImageGetBitsPerComponent(image), 0,
                                                 CGImageGetColorSpace(image), CGImageGetBitmapInfo(image));
    ASSERT_NE(context, nullptr);
    CGContextRelease(context);

    // On a null image the getters answer zero or null instead of failing.
    const CGImageRef none;
    EXPECT_EQ(CGImageGetWidth(none), 0u);
    EXPECT_EQ(CGImageGetColorSpace(none), nullptr);
    EXPECT_EQ(CGImageGetBitmapInfo(none), 0u);
}

TEST(BitmapContextCreate, ReferencesAreCounted) {
    CGContextRef context = create({.what = "kept twice"});
    ASSERT_EQ(CGContextRetain(context), context);
    CGContextRelease(context);
    // Still alive: LeakSanitizer and ASan check the count in both directions.
    EXPECT_EQ(CGBitmapContextGetWidth(context), 16u);
    // The second release balances the retain and frees the context.
    CGContextRelease(context);

    CGImageRef image = share(makeBitmap(2, 2, uniqueColour));
    CGImageRef kept = CGImageRetain(image);
    CGImageRelease(image);
    // Releasing also clears the variable passed in, so the image is now reached through kept
    // alone.
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(CGImageGetWidth(kept), 2u);
    CGImageRelease(kept);
}

TEST(BitmapContextCreate, AnImageKeepsThePixelsOfItsMomentWhileTheContextDrawsOn) {
    CGContextRef context = create({.what = "drawn twice", .width = 2, .height = 2});
    // Taken before any drawing, so it has to stay fully transparent whatever the context does
    // later.
    const CGImageRef blank = CGBitmapContextCreateImage(context);
    CGContextDrawImage(context, CGRectMake(0, 0, 2, 2), share(makeBitmap(2, 2, uniqueColour)));
    const CGImageRef drawn = CGBitmapContextCreateImage(context);
    // The second drawing lands on the first: the lower-left pixel now shows the top-left one.
    CGContextDrawImage(context, CGRectMake(0, 0, 1, 1), share(makeBitmap(1, 1, uniqueColour)));
    const CGImageRef drawnTwice = CGBitmapContextCreateImage(context);
    // The context goes before the pixels are read, so the three images cannot be borrowing its
    // memory.
    CGContextRelease(context);
    EXPECT_EQ(blank->pixels()->pixel(1, 1), RGBA8{});
    EXPECT_EQ(drawn->pixels()->pixel(1, 1), uniqueColour(1, 1));
    // Pixels count rows from the top while drawing counts from the bottom, so (0, 1) in this 2 by
    // 2 image is the lower-left pixel that the second drawing covers.
    EXPECT_EQ(drawn->pixels()->pixel(0, 1), uniqueColour(0, 1));
    EXPECT_EQ(drawnTwice->pixels()->pixel(0, 1), uniqueColour(0, 0));
    EXPECT_EQ(drawnTwice->pixels()->pixel(1, 1), uniqueColour(1, 1));
}

TEST(BitmapContextCreate, CallsWithoutAContextDoNothing) {
    CGContextTranslateCTM(nullptr, 1, 2);
    CGContextDrawImage(nullptr, CGRectMake(0, 0, 1, 1), share(makeBitmap(1, 1, uniqueColour)));
    EXPECT_EQ(CGBitmapContextCreateImage(nullptr), nullptr);
    // With no context the transform reads as the identity, not as zeros.
    EXPECT_EQ(CGContextGetCTM(nullptr), CGAffineTransformIdentity);
    CGContextRelease(nullptr);
}

TEST(BitmapContextCreate, TransformStepsActBeforeTheTransformSoFar) {
    CGContextRef context = create({.what = "steps"});
    CGContextTranslateCTM(context, 10, 20);
    CGContextScaleCTM(context, 2, 3);
    // A user point is scaled first, then moved.
    const CGPoint p = CGPointApplyAffineTransform(CGPointMake(1, 1), CGContextGetCTM(context));
    // x is 1 * 2 + 10 = 12 and y is 1 * 3 + 20 = 23; moving before scaling would give 22 and 63.
    EXPECT_EQ(p, CGPointMake(12, 23));
    // The new shift acts on the user point first, so it is doubled by the scale: (1 + 1) * 2 + 10
    // = 14. Applied last, it would give 13.
    CGContextConcatCTM(context, CGAffineTransformMakeTranslation(1, 0));
    const CGPoint q = CGPointApplyAffineTransform(CGPointMake(1, 1), CGContextGetCTM(context));
    EXPECT_EQ(q, CGPointMake(14, 23));
    CGContextRelease(context);
}

}  // namespace
