// Photos beyond the bitmap limits: a JPEG comes out at the largest of its decoder's cheap scales
// that fits, with its EXIF orientation, and as small as a thumbnail needs when asked; a PNG is
// refused with its size and the limit named. What a file may cost stays bounded.
#include <gtest/gtest.h>

#include "platform/graphics/image_decode.h"
#include "platform/graphics/jpeg_codec.h"
#include "platform/graphics/thumbnail.h"
#include "tests/graphics/large_jpeg.h"
#include "tests/graphics/png_fixtures.h"

namespace kt8::gfx {
namespace {

using testing::LargeJPEG;

bool near(RGBA8 actual, RGBA8 wanted) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 12; };
    return close(actual.r, wanted.r) && close(actual.g, wanted.g) && close(actual.b, wanted.b) && actual.a == 255;
}

// Each third of the shown picture, looked up through the orientation in the stored pixels.
void expectShownColours(const DecodedImage& decoded) {
    const struct {
        double x, y;
        RGBA8 colour;
    } samples[] = {{0.25, 0.25, testing::kLargeTopLeft},
                   {0.75, 0.25, testing::kLargeTopRight},
                   {0.5, 0.75, testing::kLargeBottom}};
    for (const auto& sample : samples) {
        // The orientations are their own inverses but for 6 and 8, which are each other's.
        const int o = decoded.exifOrientation;
        const testing::UnitPoint stored = testing::shownFromStored(o == 6 ? 8 : o == 8 ? 6 : o, {sample.x, sample.y});
        const RGBA8 found =
            decoded.bitmap.pixel(int(stored.x * decoded.bitmap.width()), int(stored.y * decoded.bitmap.height()));
        EXPECT_TRUE(near(found, sample.colour)) << "shown at " << sample.x << "," << sample.y;
    }
}

TEST(LargeJPEG, ComesOutAtTheLargestCheapScaleThatFitsAndAsSmallAsAThumbnailNeeds) {
    const struct {
        const char* name;
        LargeJPEG picture;
        int storedWidth, storedHeight;  // as decoded
        int smallWidth, smallHeight;    // decoded for a shorter side of at least 1000
    } cases[] = {
        {"48 MP, within the limits", {8000, 6000, 1}, 8000, 6000, 2000, 1500},
        {"108 MP portrait, turned by EXIF", {9000, 12000, 6}, 6000, 4500, 1500, 1125},
        {"200 MP", {16320, 12240, 3}, 8160, 6120, 2040, 1530},
        {"80 MP, wider than a bitmap's side", {40000, 2000, 8}, 1000, 20000, 1000, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file = testing::writeLargeJPEG(c.picture);
        const auto decoded = decodeImage(file);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->bitmap.width(), c.storedWidth);
        EXPECT_EQ(decoded->bitmap.height(), c.storedHeight);
        EXPECT_EQ(decoded->exifOrientation, c.picture.exifOrientation);
        expectShownColours(*decoded);

        const auto small = decodeImage(file, 1000);
        ASSERT_TRUE(small);
        EXPECT_EQ(small->bitmap.width(), c.smallWidth);
        EXPECT_EQ(small->bitmap.height(), c.smallHeight);
        EXPECT_EQ(small->exifOrientation, c.picture.exifOrientation);
        expectShownColours(*small);
    }
}

TEST(LargeJPEG, ScalesAreChosenFromTheHeaderSize) {
    const struct {
        PixelSize size;
        int shorterSideAtLeast;
        PixelSize decoded;
    } cases[] = {
        {{10000, 10000}, 0, {10000, 10000}},                                     // exactly the most pixels
        {{10001, 10000}, 0, {5001, 5000}},                                       // one column more: halved, rounding up
        {{32767, 3000}, 0, {32767, 3000}},                                       // the longest side
        {{32768, 3000}, 0, {16384, 1500}},   {{65500, 65500}, 0, {8188, 8188}},  // the largest header: an eighth
        {{4000, 3000}, 160, {500, 375}},      // a thumbnail: as small as the decoder goes
        {{4000, 3000}, 700, {1000, 750}},     // but no smaller than asked
        {{4000, 3000}, 3000, {4000, 3000}},   // nor smaller than the picture when it is asked for whole
        {{100, 60}, 160, {100, 60}},          // already smaller than asked
        {{12000, 9000}, 5000, {6000, 4500}},  // never beyond the limits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.width << "x" << c.size.height << " for " << c.shorterSideAtLeast);
        const PixelSize decoded = jpegDecodedSize(c.size, c.shorterSideAtLeast);
        EXPECT_EQ(decoded.width, c.decoded.width);
        EXPECT_EQ(decoded.height, c.decoded.height);
    }
}

TEST(LargeJPEG, AThumbnailIsTheMiddleSquareOfTheStoredPixels) {
    const auto decoded = decodeImage(testing::writeLargeJPEG({4000, 3000, 6}), 160);
    ASSERT_TRUE(decoded);
    const auto square = squareThumbnail(decoded->bitmap, 160);
    ASSERT_TRUE(square);
    ASSERT_EQ(square->width(), 160);
    ASSERT_EQ(square->height(), 160);
    // Stored 3000 x 4000 under orientation 6: the square spans the stored width, and the middle
    // three quarters of its height; the shown picture's top half is its stored left half.
    EXPECT_TRUE(near(square->pixel(40, 10), testing::kLargeTopRight));
    EXPECT_TRUE(near(square->pixel(40, 150), testing::kLargeTopLeft));
    EXPECT_TRUE(near(square->pixel(120, 80), testing::kLargeBottom));
    EXPECT_FALSE(squareThumbnail(decoded->bitmap, 0));
}

TEST(LargeJPEG, WhatAFileMayCostGrowsWithItsSize) {
    using Scans = LargeJPEG::Scans;
    // 64 megapixels of one colour, arithmetic-coded, take a few hundred bytes; Huffman coding
    // spends at least two bits on each of the million and a half blocks.
    const std::vector<std::uint8_t> tiny = testing::writeLargeJPEG({8000, 8000, 1, Scans::One, true, true});
    EXPECT_LT(tiny.size(), 1000u);
    EXPECT_FALSE(decodeImage(tiny, 160));
    EXPECT_TRUE(decodeImage(testing::writeLargeJPEG({8000, 8000, 1, Scans::One, false, true}), 160));
    // Progressive scans of empty blocks cost a few bytes each, and each visits every block of
    // its channel: 190 of them are refused, the usual ten over the same picture are not.
    const std::vector<std::uint8_t> scans =
        testing::writeLargeJPEG({4000, 4000, 1, Scans::EachCoefficient, false, true});
    EXPECT_TRUE(readJPEGSize(scans));
    EXPECT_FALSE(decodeImage(scans, 160));
    EXPECT_TRUE(decodeImage(testing::writeLargeJPEG({4000, 4000, 1, Scans::Progressive, false, true}), 160));
}

TEST(PictureRefusal, NamesTheSizeAndTheLimitWhenAPictureIsTooLarge) {
    const std::vector<std::uint8_t> png = testing::pngClaimingSize(20000, 15000);
    EXPECT_FALSE(decodeImage(png));
    EXPECT_EQ(whyNotDecodable(png),
              "is a PNG of 20000 x 15000 pixels, more than a picture may have (32767 pixels a side and 100 "
              "megapixels at most), and a PNG cannot be read at a smaller size");
    EXPECT_NE(whyNotDecodable(testing::pngClaimingSize(40000, 10)).find("40000 x 10 pixels"), std::string::npos);

    // A JPEG header of 40000 x 30000, made by changing the frame header of a small one.
    std::vector<std::uint8_t> jpeg = testing::writeLargeJPEG({64, 48, 1});
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 30000 >> 8, jpeg[i + 6] = 30000 & 0xFF, jpeg[i + 7] = 40000 >> 8, jpeg[i + 8] = 40000 & 0xFF;
            break;
        }
    }
    EXPECT_FALSE(decodeImage(jpeg));
    EXPECT_EQ(whyNotDecodable(jpeg),
              "is a JPEG of 40000 x 30000 pixels, more than a JPEG may have (1000 megapixels at most)");

    // Within the limits but damaged, or not a picture at all.
    std::vector<std::uint8_t> cut = testing::writeLargeJPEG({64, 48, 1});
    cut.resize(cut.size() / 2);
    const std::vector<std::uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    for (const auto& bytes : {cut, text, testing::pngClaimingSize(100, 100), std::vector<std::uint8_t>{}}) {
        EXPECT_FALSE(decodeImage(bytes));
        EXPECT_EQ(whyNotDecodable(bytes), "is not a PNG or JPEG picture that can be read");
    }
}

}  // namespace
}  // namespace kt8::gfx
