// Images made from the caller's bytes: every accepted layout gives the same pixels, and what the
// platform's images cannot hold gives nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/cg/CGImage.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"

namespace {

constexpr std::size_t kWidth = 2, kHeight = 2;

// One half-transparent orange pixel and three others, as straight RGBA.
constexpr std::array<std::array<std::uint8_t, 4>, 4> kStraight = {
    {{255, 128, 0, 128}, {0, 0, 255, 255}, {10, 20, 30, 0}, {255, 255, 255, 255}}};

// place is indexed in kStraight's order of red, green, blue, alpha, and each entry is that
// channel's byte offset in the pixel: {3, 2, 1, 0} puts red in byte 3 and alpha in byte 0. info
// goes to CGImageCreate while place only steers bytesFor, so the two must describe the same
// layout.
struct Layout {
    const char* what;
    CGBitmapInfo info;
    // Where the straight red, green, blue and alpha go among a pixel's four bytes.
    std::array<int, 4> place;
    bool premultiplied = false;
};

// The first entry has to stay plain straight RGBA, because SkippedAlphaIsOpaque takes its bytes
// from kLayouts[0].
const Layout kLayouts[] = {
    {"RGBA", kCGImageAlphaLast, {0, 1, 2, 3}},
    {"ARGB", kCGImageAlphaFirst, {1, 2, 3, 0}},
    {"RGBA in big-endian words", kCGImageAlphaLast | kCGBitmapByteOrder32Big, {0, 1, 2, 3}},
    {"ABGR, RGBA little-endian words", kCGImageAlphaLast | kCGBitmapByteOrder32Little, {3, 2, 1, 0}},
    {"BGRA, ARGB little-endian words", kCGImageAlphaFirst | kCGBitmapByteOrder32Little, {2, 1, 0, 3}},
    {"premultiplied RGBA", kCGImageAlphaPremultipliedLast, {0, 1, 2, 3}, true},
    {"premultiplied BGRA", kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, {2, 1, 0, 3}, true},
};

// Adding 127 before the division rounds to the nearest value instead of down. The product is
// worked out as int, so even 255 * 255 does not overflow a byte before it is divided.
std::uint8_t premultiplied(std::uint8_t v, std::uint8_t a) { return std::uint8_t((v * a + 127) / 255); }

// Only the colours are scaled by alpha; the alpha byte is written unchanged. For premultiplied
// BGRA the first pixel (255, 128, 0, 128) becomes the bytes 0, 64, 128, 128.
std::vector<std::uint8_t> bytesFor(const Layout& layout) {
    std::vector<std::uint8_t> bytes(kWidth * kHeight * 4);
    for (std::size_t i = 0; i < kStraight.size(); ++i) {
        const auto& c = kStraight[i];
        for (int k = 0; k < 4; ++k) {
            const bool colour = k < 3;
            bytes[i * 4 + std::size_t(layout.place[std::size_t(k)])] =
                layout.premultiplied && colour ? premultiplied(c[std::size_t(k)], c[3]) : c[std::size_t(k)];
        }
    }
    return bytes;
}

// The defaults describe a tightly packed 2 x 2 image, so a test names only what it changes. The
// provider is given the caller's pointer and no release callback, so the bytes must stay alive for
// the length of this call.
CGImageRef create(const std::vector<std::uint8_t>& bytes, CGBitmapInfo info, std::size_t width = kWidth,
                  std::size_t height = kHeight, std::size_t bytesPerRow = kWidth * 4,
                  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB(), std::size_t bitsPerComponent = 8) {
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
    CGImageRef image = CGImageCreate(width, height, bitsPerComponent, 32, bytesPerRow, space, info, provider, nullptr,
                                     false, kCGRenderingIntentDefault);
    // Callers read the image after this release, and some pass a temporary vector, so the pixels
    // must not depend on the provider or on the bytes any longer.
    CGDataProviderRelease(provider);
    return image;
}

TEST(ImageCreate, EveryLayoutGivesTheSamePixels) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.what);
        const CGImageRef image = create(bytesFor(layout), layout.info);
        ASSERT_TRUE(image);
        EXPECT_EQ(CGImageGetWidth(image), kWidth);
        EXPECT_EQ(CGImageGetHeight(image), kHeight);
        const auto pixels = image->pixels();
        ASSERT_TRUE(pixels);
        for (std::size_t i = 0; i < kStraight.size(); ++i) {
            // The four pixels run row by row: index 3 is read at (1, 1).
            const kt8::gfx::RGBA8 p = pixels->pixel(int(i % kWidth), int(i / kWidth));
            const auto& c = kStraight[i];
            // Premultiplied storage loses the colour of a fully transparent pixel: 10, 20, 30 at
            // alpha 0 all become 0. Only the alpha can be compared here.
            if (c[3] == 0) {
                EXPECT_EQ(p.a, 0) << "pixel " << i;
                continue;
            }
            // Straight colours come back within the rounding of premultiplied storage.
            EXPECT_EQ(p.a, c[3]) << "pixel " << i;
            EXPECT_NEAR(p.r, c[0], 1) << "pixel " << i;
            EXPECT_NEAR(p.g, c[1], 1) << "pixel " << i;
            EXPECT_NEAR(p.b, c[2], 1) << "pixel " << i;
        }
    }
}

TEST(ImageCreate, SkippedAlphaIsOpaque) {
    std::vector<std::uint8_t> bytes = bytesFor(kLayouts[0]);
    // The first pixel's fourth byte is 128, so an alpha of 255 shows that the byte was ignored. An
    // opaque pixel also has no premultiply rounding, hence the exact colour checks.
    const CGImageRef image = create(bytes, kCGImageAlphaNoneSkipLast);
    ASSERT_TRUE(image);
    const kt8::gfx::RGBA8 p = image->pixels()->pixel(0, 0);
    EXPECT_EQ(p.a, 255);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 128);
}

TEST(ImageCreate, RowsMayBeLongerThanThePixels) {
    // Two rows of three pixels' room, the last row cut short after its two pixels.
    std::vector<std::uint8_t> bytes(12 + 8, 0);
    // With 12 bytes per row, byte 12 is the red of pixel (0, 1). Stepping by the 8 bytes of actual
    // pixels would read byte 8 instead and find 0. Byte 15 makes that pixel opaque, without which
    // its red could not come back.
    bytes[12] = 200;
    bytes[15] = 255;
    const CGImageRef image = create(bytes, kCGImageAlphaLast, 2, 2, 12);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels()->pixel(0, 1).r, 200);
}

TEST(ImageCreate, RefusesWhatImagesCannotHold) {
    // These 256 bytes hold 32 rows of 8, so the 2 x 2 cases do not run short of data, while 40
    // rows would need 320.
    const std::vector<std::uint8_t> bytes(64 * 4, 255);
    // The defaults alone describe an acceptable 2 x 2 RGBA image, so an entry sets just the fields
    // that should get it refused. The 40000 wide entry also sets its row length to 160000, so that
    // its rows are not shorter than its width.
    struct Refused {
        const char* what;
        std::size_t width = 2, height = 2, bytesPerRow = 8, bitsPerComponent = 8;
        CGBitmapInfo info = kCGImageAlphaLast;
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    };
    const Refused refused[] = {
        {.what = "zero width", .width = 0},
        {.what = "zero height", .height = 0},
        {.what = "side beyond the limit", .width = 40000, .bytesPerRow = 160000},
        {.what = "rows shorter than the width", .bytesPerRow = 4},
        {.what = "more rows than the bytes hold", .height = 40},
        {.what = "16-bit components", .bitsPerComponent = 16},
        {.what = "grey", .space = CGColorSpaceCreateDeviceGray()},
        {.what = "no colour space", .space = nullptr},
        {.what = "no alpha", .info = kCGImageAlphaNone},
        {.what = "alpha only", .info = kCGImageAlphaOnly},
        {.what = "16-bit byte order", .info = kCGImageAlphaLast | kCGBitmapByteOrder16Little},
        {.what = "float components", .info = kCGImageAlphaLast | kCGBitmapFloatComponents},
    };
    for (const Refused& r : refused)
        EXPECT_FALSE(create(bytes, r.info, r.width, r.height, r.bytesPerRow, r.space, r.bitsPerComponent)) << r.what;
    // Called directly because create() makes a provider every time.
    EXPECT_FALSE(CGImageCreate(2, 2, 8, 32, 8, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaLast, nullptr, nullptr,
                               false, kCGRenderingIntentDefault))
        << "no provider";
}

TEST(ImageCreate, TheProviderLetsGoOfItsBytesOnce) {
    // Static, so that the lambda can count without capturing and still convert to a plain function
    // pointer. It is set to 0 again below because a static keeps its value if the test is repeated
    // in one process.
    static int released = 0;
    released = 0;
    const std::vector<std::uint8_t> bytes(16, 255);
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(),
                                                              [](void*, const void*, std::size_t) { ++released; });
    const CGImageRef image = CGImageCreate(2, 2, 8, 32, 8, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaLast, provider,
                                           nullptr, false, kCGRenderingIntentDefault);
    // Making the image must not let go of the bytes while the test still holds the provider. The
    // release that follows drops the last reference, which also shows that the image kept none.
    EXPECT_EQ(released, 0);
    CGDataProviderRelease(provider);
    EXPECT_EQ(released, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels()->pixel(1, 1).a, 255) << "the image keeps its own copy";
}

}  // namespace
