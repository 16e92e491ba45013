// Pictures read from their files: decoded only when wanted, straight into a smaller size by area
// averaging when they are shown smaller, and kept only while the file is the same one.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/graphics/area_reduction.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/picture_file.h"
#include "platform/graphics/png_codec.h"
#include "tests/graphics/png_fixtures.h"

namespace kt8::gfx {
namespace {

namespace fs = std::filesystem;

// Area averaging as its definition reads, in doubles, over every source pixel a result pixel covers.
std::vector<double> referenceReduction(const Bitmap& source, int width, int height) {
    // Four doubles for each pixel, alpha first, matching the shift of 24 - 8 * c that takes
    // channels from the top byte down.
    std::vector<double> out(std::size_t(width) * height * 4, 0.0);
    const double sx = double(source.width()) / width, sy = double(source.height()) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sums[4] = {};
            // The range runs from the first source row touched to the last, partly covered ones
            // included. The min keeps a rounding error in (y + 1) * sy from reading a row past the
            // picture.
            for (int v = int(y * sy); v < std::min(source.height(), int(std::ceil((y + 1) * sy))); ++v) {
                const double down = std::min(v + 1.0, (y + 1) * sy) - std::max(double(v), y * sy);
                for (int u = int(x * sx); u < std::min(source.width(), int(std::ceil((x + 1) * sx))); ++u) {
                    // The share of source column u that lies inside the result pixel. Going from
                    // 203 to 64 columns, sx is 3.171875: result column 0 takes columns 0 to 2
                    // whole and 0.171875 of column 3, and result column 1 takes the other
                    // 0.828125.
                    const double across = std::min(u + 1.0, (x + 1) * sx) - std::max(double(u), x * sx);
                    const std::uint32_t p = source.argbRow(v)[u];
                    for (int c = 0; c < 4; ++c) sums[c] += across * down * double((p >> (24 - 8 * c)) & 0xFF);
                }
            }
            // The weights of one result pixel add up to sx * sy, so this division turns the sum
            // into an average.
            for (int c = 0; c < 4; ++c) out[(std::size_t(y) * width + x) * 4 + c] = sums[c] / (sx * sy);
        }
    return out;
}

// The largest difference between `reduced` and the reference, in levels.
double worstDifference(const Bitmap& reduced, const Bitmap& source) {
    const std::vector<double> expected = referenceReduction(source, reduced.width(), reduced.height());
    double worst = 0;
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x)
            for (int c = 0; c < 4; ++c) {
                const double got = (reduced.argbRow(y)[x] >> (24 - 8 * c)) & 0xFF;
                worst = std::max(worst, std::abs(got - expected[(std::size_t(y) * reduced.width() + x) * 4 + c]));
            }
    return worst;
}

// A textured, noisy picture with some translucent pixels, written by libpng with one filter
// type for every row, so each way of unfiltering is exercised.
std::vector<std::uint8_t> noisyPNG(int width, int height, bool alpha, int filter) {
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands over each piece through the io pointer, and the lambda appends it to the
    // vector. No flush function is needed for memory.
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // This is a mask, so PNG_ALL_FILTERS lets libpng pick a filter for each row while a single
    // flag forces that one.
    png_set_filter(png, 0, filter);
    png_write_info(png, info);
    // The fixed seed makes equal arguments give equal pixels, so tests can ask for the same
    // picture again.
    std::minstd_rand random(7);
    const int channels = alpha ? 4 : 3;
    std::vector<png_byte> row(std::size_t(width) * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                // Alpha is 70 on every thirteenth diagonal and 255 elsewhere, without noise.
                // Colours get noise from -20 to 20 and are clamped, since 250 + 20 would otherwise
                // wrap round to 14.
                const int base = c == 3 ? ((x + y) % 13 == 0 ? 70 : 255) : (x * 5 + y * (c + 1) * 3) % 256;
                row[std::size_t(x) * channels + c] =
                    png_byte(c == 3 ? base : std::clamp(base + int(random() % 41) - 20, 0, 255));
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

class PictureFileTest : public ::testing::Test {
protected:
    // Writes beside the target and renames over it, so the path gets a new file while a
    // PictureFile already open on the old one can go on reading the old bytes.
    fs::path write(const std::vector<std::uint8_t>& bytes, const std::string& name = "picture.png") {
        const fs::path path = folder / name;
        const fs::path aside = folder / (name + ".new");
        // The stream is a temporary that closes at the end of this statement, so all the bytes are
        // written out before the rename.
        std::ofstream(aside, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        fs::rename(aside, path);
        return path;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs for each test, as GoogleTest builds a new fixture every time, so no test sees another's
    // files. mkdtemp writes the chosen name over the X's, hence the modifiable string.
    fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "kt8-picture-file-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
};

struct FilteredCase {
    const char* name;
    bool alpha;
    int filter;
};

TEST_F(PictureFileTest, ReducedStraightFromTheFileAsAreaAveragingTheWholePictureGives) {
    for (const FilteredCase& c :
         {FilteredCase{"RGB none", false, PNG_FILTER_NONE}, FilteredCase{"RGBA sub", true, PNG_FILTER_SUB},
          FilteredCase{"RGB up", false, PNG_FILTER_UP}, FilteredCase{"RGBA average", true, PNG_FILTER_AVG},
          FilteredCase{"RGBA paeth", true, PNG_FILTER_PAETH}, FilteredCase{"RGB all", false, PNG_ALL_FILTERS}}) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = noisyPNG(203, 151, c.alpha, c.filter);
        const std::optional<Bitmap> whole = decodePNG(bytes);
        ASSERT_TRUE(whole);
        const auto file = PictureFile::openPNG(write(bytes, std::string(c.name) + ".png"));
        ASSERT_TRUE(file);
        // Whole steps, fractions of pixels either way, a single pixel, a single column.
        for (auto [w, h] : {std::pair{101, 75}, {64, 43}, {200, 150}, {1, 1}, {1, 151}, {203, 151}}) {
            const auto reduced = file->decodeReduced(w, h);
            ASSERT_TRUE(reduced) << w << "x" << h;
            ASSERT_EQ(reduced->width(), w);
            ASSERT_EQ(reduced->height(), h);
            // One level of slack allows for rounding to whole levels; the reference keeps
            // fractions.
            EXPECT_LE(worstDifference(*reduced, *whole), 1.0) << w << "x" << h;
        }
    }
}

// Palettes, a colour key, 16-bit channels, interlacing and grey with alpha must reduce to the same
// averages. The test sees only the result, not which decoder produced it.
TEST_F(PictureFileTest, LayoutsLeftToTheFullDecoderReduceAlike) {
    for (const testing::PNGKind& kind : {testing::PNGKind{"Palette8Alpha", PNG_COLOR_TYPE_PALETTE, 8, true, false},
                                         testing::PNGKind{"RGB8Keyed", PNG_COLOR_TYPE_RGB, 8, true, false},
                                         testing::PNGKind{"RGBA16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
                                         testing::PNGKind{"RGBA8Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
                                         testing::PNGKind{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false}}) {
        SCOPED_TRACE(kind.name);
        const testing::PNGFixture fixture = testing::makePNG(kind);
        const std::optional<Bitmap> whole = decodePNG(fixture.file);
        ASSERT_TRUE(whole);
        const auto reduced = PictureFile::openPNG(write(fixture.file, kind.name + ".png"))->decodeReduced(3, 2);
        ASSERT_TRUE(reduced);
        EXPECT_LE(worstDifference(*reduced, *whole), 1.0);
    }
}

TEST_F(PictureFileTest, DamageFoundWhenDecodingGivesNothing) {
    const std::vector<std::uint8_t> bytes = noisyPNG(64, 48, true, PNG_ALL_FILTERS);
    std::vector<std::vector<std::uint8_t>> damaged;
    // The PNG signature and header chunk take 33 bytes, so even the 40-byte cut keeps the header
    // whole. Cutting 20 bytes goes past the 12-byte end chunk and into the end of the pixel data.
    for (std::size_t length : {std::size_t{40}, bytes.size() / 2, bytes.size() - 20})
        damaged.emplace_back(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
    for (std::size_t at : {std::size_t{45}, bytes.size() / 3, bytes.size() / 2}) {
        damaged.push_back(bytes);
        // XOR with a non-zero value is sure to change the byte, and the length stays as it was, so
        // this is damage inside the data and not a short file.
        damaged.back()[at] ^= 0x5A;
    }
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        const auto file = PictureFile::openPNG(write(damaged[i], "damaged" + std::to_string(i) + ".png"));
        ASSERT_TRUE(file) << "the header is whole, so the picture loads";
        EXPECT_FALSE(file->decodeReduced(16, 12));
        const PictureRef picture = Picture::inFile(file);
        EXPECT_FALSE(picture->pixels());
        Bitmap rows = *Bitmap::create(64, 4);
        EXPECT_FALSE(picture->drawRows(rows, 0));
        // The failure has to pass through a drawing made from the damaged picture as well, and the
        // encoder must then give no bytes at all, not part of a file.
        EXPECT_FALSE(encodePNG(*Picture::drawing(picture, {1, 0, 0, 1, 0.5, 0}, 64, 48, false)).size());
    }
}

TEST_F(PictureFileTest, OnlyTheHeaderIsReadUntilThePixelsAreWanted) {
    const std::vector<std::uint8_t> bytes = noisyPNG(120, 80, true, PNG_ALL_FILTERS);
    const PictureRef picture = Picture::inFile(PictureFile::openPNG(write(bytes)));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 120);
    EXPECT_EQ(picture->height(), 80);
    EXPECT_TRUE(picture->isStillInFile());
    // The order matters: the reduction is asked for before pixels(), because once the whole
    // picture has been decoded it no longer counts as still in its file.
    ASSERT_TRUE(picture->reduced(30, 20));
    EXPECT_TRUE(picture->isStillInFile()) << "a reduction is read straight from the file";
    ASSERT_TRUE(picture->pixels());
    EXPECT_FALSE(picture->isStillInFile());
    EXPECT_EQ(*picture->pixels(), *decodePNG(bytes));
}

TEST_F(PictureFileTest, WhatIsDecodedIsKeptOnlyWhileTheFileIsTheSame) {
    const fs::path path = write(noisyPNG(90, 60, false, PNG_FILTER_UP));
    const auto first = PictureFile::openPNG(path)->decodeReduced(30, 20);
    // Two separate PictureFile objects are opened on one path, and the handles are compared, not
    // the pixels behind them. What was decoded is therefore shared between openings of the same
    // file.
    EXPECT_EQ(PictureFile::openPNG(path)->decodeReduced(30, 20), first) << "the same file is decoded once";

    // Replaced by a rename, as a Save does, and rewritten in place with new times.
    const auto before = PictureFile::openPNG(path);
    write(noisyPNG(90, 60, true, PNG_FILTER_UP));
    const auto replaced = PictureFile::openPNG(path)->decodeReduced(30, 20);
    EXPECT_NE(replaced, first);
    EXPECT_NE(*replaced, *first);
    // This file was opened before the rename, so it must still give the old pixels although its
    // path now names another file.
    EXPECT_EQ(*before->decodeReduced(30, 20), *first) << "a picture loaded before keeps its own file";

    const std::vector<std::uint8_t> third = noisyPNG(90, 60, false, PNG_FILTER_SUB);
    // Truncating keeps the same file under the same path, unlike write(), so a file can't be told
    // apart by its identity alone.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(third.data()), std::streamsize(third.size()));
    // The access time is left alone and the modification time is set far in the past, so it is
    // certain to differ even where the clock is too coarse to separate two quick writes.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(*PictureFile::openPNG(path)->decodeReduced(30, 20), *reduceByAreaAveraging(*decodePNG(third), 30, 20));
}

TEST_F(PictureFileTest, OnlyAReadablePNGHeaderOpens) {
    EXPECT_FALSE(PictureFile::openPNG(folder / "missing.png"));
    EXPECT_FALSE(PictureFile::openPNG(write({'n', 'o', 't'}, "short.png")));
    // The size claimed in the header is enough for a refusal; no pixels have to be decoded first.
    EXPECT_FALSE(PictureFile::openPNG(write(testing::pngClaimingSize(40000, 10), "wide.png")));
    // A folder can be opened for reading on Linux although its bytes can't be read, so a
    // successful open is not proof of a file.
    EXPECT_FALSE(PictureFile::openPNG(folder));
}

}  // namespace
}  // namespace kt8::gfx
