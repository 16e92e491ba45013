/*
 * Decodes PNG files built in memory by the fixtures and compares the result, pixel by pixel or by
 * error code, with what the fixture says it must be. The parameterised suite covers the colour
 * types, depths, transparency and interlacing that PNG allows; DamagedPNG then cuts and corrupts
 * one of those files, and HeaderClaim feeds files whose header lies about the size. DecodePNGFile
 * repeats the main outcomes through a file on disk, in a temporary folder made and removed around
 * each test. Error variables are often preset to a value the test does not expect, so a decoder
 * that leaves them unset fails.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>

#include "platform/graphics/png_codec.h"
#include "png_fixtures.h"

namespace kt8::gfx {
namespace {

using testing::makePNG;
using testing::pngClaimingSize;
using testing::PNGKind;

// Decoding stores premultiplied pixels and reading one back divides by alpha again, so a
// straight colour comes back within 1 for alpha >= 128 and exactly when opaque; a transparent
// pixel reads as 0,0,0,0. The fixtures use alphas 0, 128, 200 and 255 only.
void expectSameColor(const RGBA8& actual, const RGBA8& expected, int x, int y) {
    // With rounding to nearest, 53 at alpha 128 is stored as 27 and reads back as 54, which is the
    // difference of 1 allowed here.
    const int tolerance = expected.a == 255 ? 0 : 1;
    // Failures below report a line in this helper whichever pixel is at fault, so the trace adds
    // the coordinates.
    SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
    EXPECT_EQ(actual.a, expected.a);
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

class DecodeEveryKind : public ::testing::TestWithParam<PNGKind> {};

TEST_P(DecodeEveryKind, GivesTheWrittenColours) {
    const auto fixture = makePNG(GetParam());
    const auto bitmap = decodePNG(fixture.file);
    // These are ASSERTs because the loop depends on them: an empty result must not be
    // dereferenced, and the sizes must match before the index into `expected` is in range.
    ASSERT_TRUE(bitmap.has_value());
    ASSERT_EQ(bitmap->width(), fixture.width);
    ASSERT_EQ(bitmap->height(), fixture.height);
    for (int y = 0; y < fixture.height; ++y) {
        for (int x = 0; x < fixture.width; ++x) {
            // `expected` is row-major: with a width of 7, pixel (2, 1) is entry 9.
            expectSameColor(bitmap->pixel(x, y), fixture.expected[static_cast<std::size_t>(y * fixture.width + x)], x,
                            y);
        }
    }
}

// Each entry gives name, colour type, bit depth, tRNS chunk and interlacing. The name becomes the
// test's suffix through the lambda at the end, so it must be unique and hold only letters, digits
// and underscores. The types with their own alpha channel keep the tRNS flag false, since PNG
// forbids that chunk for them.
INSTANTIATE_TEST_SUITE_P(Kinds, DecodeEveryKind,
                         ::testing::Values(PNGKind{"Grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
                                           PNGKind{"Grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
                                           PNGKind{"Grey4", PNG_COLOR_TYPE_GRAY, 4, false, false},
                                           PNGKind{"Grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
                                           PNGKind{"Grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
                                           PNGKind{"Grey8Keyed", PNG_COLOR_TYPE_GRAY, 8, true, false},
                                           PNGKind{"Grey2Keyed", PNG_COLOR_TYPE_GRAY, 2, true, false},
                                           PNGKind{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
                                           PNGKind{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
                                           PNGKind{"RGB8", PNG_COLOR_TYPE_RGB, 8, false, false},
                                           PNGKind{"RGB16", PNG_COLOR_TYPE_RGB, 16, false, false},
                                           PNGKind{"RGB8Keyed", PNG_COLOR_TYPE_RGB, 8, true, false},
                                           PNGKind{"RGB16Keyed", PNG_COLOR_TYPE_RGB, 16, true, false},
                                           PNGKind{"RGBA8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
                                           PNGKind{"RGBA16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
                                           PNGKind{"Palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
                                           PNGKind{"Palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
                                           PNGKind{"Palette4", PNG_COLOR_TYPE_PALETTE, 4, false, false},
                                           PNGKind{"Palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
                                           PNGKind{"Palette8Alpha", PNG_COLOR_TYPE_PALETTE, 8, true, false},
                                           PNGKind{"Palette2Alpha", PNG_COLOR_TYPE_PALETTE, 2, true, false},
                                           PNGKind{"Grey2Interlaced", PNG_COLOR_TYPE_GRAY, 2, false, true},
                                           PNGKind{"Palette4Interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
                                           PNGKind{"RGBA8Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
                                           PNGKind{"RGBA16Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, true}),
                         [](const auto& testInfo) { return testInfo.param.name; });

// Every prefix and every single-byte corruption of a real file either decodes to the whole
// image or gives nothing; none may crash or give a partial bitmap of another size.
class DamagedPNG : public ::testing::Test {
protected:
    // Accepts either outcome, but holds each to its own rule: a bitmap must have the full fixture
    // size, and a refusal must be NotDecodable, even where the damage falls on the size fields of
    // the header.
    void expectNothingOrWhole(std::span<const std::uint8_t> bytes) {
        PNGDecodeError why = PNGDecodeError::TooLarge;
        const auto bitmap = decodePNG(bytes, &why);
        if (bitmap) {
            EXPECT_EQ(bitmap->width(), fixture.width);
            EXPECT_EQ(bitmap->height(), fixture.height);
        } else {
            EXPECT_EQ(why, PNGDecodeError::NotDecodable);
        }
    }

    // Adam7 stores the picture in seven passes, so a cut between passes leaves pixels missing all
    // over it and not just at the bottom. The fixture object, and so this file, is built afresh
    // for each test.
    testing::PNGFixture fixture = makePNG({"RGBA8Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true});
};

TEST_F(DamagedPNG, TruncatedAtEveryLength) {
    const std::span<const std::uint8_t> whole(fixture.file);
    // Starts with the empty file and stops one byte short of the complete one.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        expectNothingOrWhole(whole.first(length));
    }
    // Half the file ends inside the pixel data: the loop above is not all whole images.
    EXPECT_FALSE(decodePNG(whole.first(whole.size() / 2)).has_value());
}

TEST_F(DamagedPNG, CorruptedAtEveryByte) {
    for (std::size_t at = 0; at < fixture.file.size(); ++at) {
        SCOPED_TRACE(at);
        auto damaged = fixture.file;
        // XOR with a non-zero value changes the byte whatever it was: the first signature byte
        // 0x89 becomes 0x2C. Each round damages a fresh copy, so there is one bad byte at a time.
        damaged[at] ^= 0xA5;
        expectNothingOrWhole(damaged);
    }
}

TEST(DecodePNG, NotAPNGGivesNothing) {
    const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    PNGDecodeError why = PNGDecodeError::TooLarge;
    EXPECT_FALSE(decodePNG(text, &why).has_value());
    EXPECT_EQ(why, PNGDecodeError::NotDecodable);
    // Covers empty input, and also a call that passes no error pointer.
    EXPECT_FALSE(decodePNG({}).has_value());
}

struct ClaimedSize {
    std::uint32_t width;
    std::uint32_t height;
    PNGDecodeError expected;
    // GoogleTest finds this by argument-dependent lookup and prints a failing parameter as, say,
    // 32768x1 instead of raw bytes.
    friend void PrintTo(const ClaimedSize& tested, std::ostream* out) { *out << tested.width << "x" << tested.height; }
};

class HeaderClaim : public ::testing::TestWithParam<ClaimedSize> {};

// The files hold one pixel of data whatever they claim. A refusal as TooLarge shows the size
// was judged from the header, before any pixel memory was taken or pixel data read; an
// allowed claim goes on to read the pixels and fails on the missing data instead.
TEST_P(HeaderClaim, IsJudgedBeforeThePixels) {
    const auto file = pngClaimingSize(GetParam().width, GetParam().height);
    PNGDecodeError why{};
    EXPECT_FALSE(decodePNG(file, &why).has_value());
    EXPECT_EQ(why, GetParam().expected);
}

// The cases pin both edges of the side limit: 32767 is let through to the pixel data and 32768 is
// refused. 20000 by 20000 keeps each side under that limit, so its refusal rests on the 400
// million pixels in total. A zero width is invalid in PNG, and it and 0x7FFFFFFF are expected to
// count as undecodable, not as too large.
INSTANTIATE_TEST_SUITE_P(Sizes, HeaderClaim,
                         ::testing::Values(ClaimedSize{1'000'000, 1'000'000, PNGDecodeError::TooLarge},
                                           ClaimedSize{32768, 1, PNGDecodeError::TooLarge},
                                           ClaimedSize{1, 32768, PNGDecodeError::TooLarge},
                                           ClaimedSize{20000, 20000, PNGDecodeError::TooLarge},
                                           ClaimedSize{0x7FFFFFFF, 1, PNGDecodeError::NotDecodable},
                                           ClaimedSize{0, 10, PNGDecodeError::NotDecodable},
                                           ClaimedSize{32767, 1, PNGDecodeError::NotDecodable}));

class DecodePNGFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array; afterwards it
        // holds the name of the new folder.
        char pattern[] = "/tmp/kt8-graphics-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(DecodePNGFile, ReadsAFileLikeItsBytes) {
    const auto fixture = makePNG({"RGB16", PNG_COLOR_TYPE_RGB, 16, false, false});
    const auto path = folder / "picture.png";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before it is read back below.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(fixture.file.data()), static_cast<std::streamsize>(fixture.file.size()));

    const auto fromFile = decodePNGFile(path);
    const auto fromBytes = decodePNG(fixture.file);
    ASSERT_TRUE(fromFile.has_value());
    ASSERT_TRUE(fromBytes.has_value());
    // Comparing the two decodes is enough here, because the RGB16 colours themselves are checked
    // in DecodeEveryKind.
    EXPECT_TRUE(*fromFile == *fromBytes);
}

TEST_F(DecodePNGFile, MissingFileOrFolderGivesNothing) {
    // The second path exists but is a directory, so it cannot be read as a file's bytes.
    for (const auto& path : {folder / "absent.png", folder}) {
        PNGDecodeError why = PNGDecodeError::TooLarge;
        EXPECT_FALSE(decodePNGFile(path, &why).has_value()) << path;
        EXPECT_EQ(why, PNGDecodeError::NotDecodable) << path;
    }
}

TEST_F(DecodePNGFile, AbsurdHeaderIsRefused) {
    // The same claim as the first HeaderClaim case, here to show that the reason for a refusal
    // also comes back through the file version.
    const auto file = pngClaimingSize(1'000'000, 1'000'000);
    const auto path = folder / "absurd.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    PNGDecodeError why{};
    EXPECT_FALSE(decodePNGFile(path, &why).has_value());
    EXPECT_EQ(why, PNGDecodeError::TooLarge);
}

}  // namespace
}  // namespace kt8::gfx
