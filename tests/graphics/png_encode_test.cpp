#include <gtest/gtest.h>
#include <png.h>

#include "platform/graphics/png_codec.h"

namespace kt8::gfx {
namespace {

// Reads a file with libpng's own reader as straight 8-bit RGBA, independently of decodePNG.
std::vector<std::uint8_t> straightRGBAOf(const std::vector<std::uint8_t>& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return {};
    }
    return pixels;
}

// Every valid premultiplied pixel: x is the colour value, y the alpha, and x <= y. Each channel
// gets a different colour so channel order mistakes show.
Bitmap everyPremultipliedPixel() {
    auto bitmap = Bitmap::create(256, 256);
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
        std::uint32_t* row = bitmap->argbRow(static_cast<int>(alpha));
        for (std::uint32_t value = 0; value <= alpha; ++value) {
            row[value] = (alpha << 24) | (value << 16) | ((alpha - value) << 8) | (value / 2);
        }
    }
    return std::move(*bitmap);
}

TEST(EncodePNG, RoundTripGivesBackEveryPremultipliedPixelExactly) {
    const Bitmap original = everyPremultipliedPixel();
    const auto decoded = decodePNG(encodePNG(original));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == original);
}

// Large enough to be compressed in several stripes that must join into one valid stream: libpng
// checks the stream and its checksum as it reads.
TEST(EncodePNG, PhotoSizedBitmapRoundTripsThroughLibpngExactly) {
    auto bitmap = Bitmap::create(1500, 2001);
    std::uint32_t noise = 12345;
    for (int y = 0; y < bitmap->height(); ++y) {
        for (int x = 0; x < bitmap->width(); ++x) {
            noise = noise * 1664525 + 1013904223;
            const auto wobble = static_cast<std::uint8_t>((noise >> 24) & 0x1F);
            bitmap->setPixel(x, y,
                             {static_cast<std::uint8_t>(x / 8 + wobble), static_cast<std::uint8_t>(y / 8), wobble,
                              static_cast<std::uint8_t>(y < 1000 ? 255 : 128 + wobble)});
        }
    }
    const auto file = encodePNG(*bitmap);
    const auto rgba = straightRGBAOf(file);
    ASSERT_EQ(rgba.size(), 1500U * 2001U * 4U);
    for (int y : {0, 999, 1000, 2000}) {
        for (int x : {0, 777, 1499}) {
            const RGBA8 expected = bitmap->pixel(x, y);
            const std::size_t at = (static_cast<std::size_t>(y) * 1500 + static_cast<std::size_t>(x)) * 4;
            EXPECT_EQ(rgba[at], expected.r) << x << "," << y;
            EXPECT_EQ(rgba[at + 3], expected.a) << x << "," << y;
        }
    }
    const auto decoded = decodePNG(file);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == *bitmap);
}

TEST(EncodePNG, WritesStraightAlpha) {
    auto bitmap = Bitmap::create(4, 1);
    std::uint32_t* row = bitmap->argbRow(0);
    row[0] = 0xFF204060;  // opaque
    row[1] = 0x80800000;  // half-transparent red, premultiplied
    row[2] = 0x00000000;  // transparent
    row[3] = 0x00FF00FF;  // colour without alpha cannot be premultiplied: written transparent
    const auto rgba = straightRGBAOf(encodePNG(*bitmap));
    const std::vector<std::uint8_t> expected{0x20, 0x40, 0x60, 0xFF, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(rgba, expected);
}

TEST(EncodePNG, CompressionLevelIsAppliedAndClamped) {
    auto bitmap = Bitmap::create(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            bitmap->setPixel(x, y, {static_cast<std::uint8_t>(x * 4), 0, 0, 255});
        }
    }
    const auto stored = encodePNG(*bitmap, 0);
    const auto squeezed = encodePNG(*bitmap, 9);
    EXPECT_GT(stored.size(), 64U * 64U * 4U);
    EXPECT_LT(squeezed.size(), stored.size() / 4);
    EXPECT_EQ(encodePNG(*bitmap, -3), stored);
    EXPECT_EQ(encodePNG(*bitmap, 42), squeezed);
}

TEST(EncodePNG, MovedFromBitmapGivesNoBytes) {
    auto bitmap = Bitmap::create(1, 1);
    Bitmap taken = std::move(*bitmap);
    EXPECT_TRUE(encodePNG(*bitmap).empty());
    EXPECT_FALSE(encodePNG(taken).empty());
}

}  // namespace
}  // namespace kt8::gfx
