// `kt8 crop`: the image screen's pick-and-save path from the command line. Expected rectangles
// are worked out here from the crop view's geometry in single precision, as the app computes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/photos/photo_files.h"
#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace {

namespace fs = std::filesystem;

struct Rect {
    int x, y, width, height;
};

// The crop rectangle in photo pixels for an upright photo of `w` x `h` in a crop view of
// `W` x `H`, after a pinch to `s` and a pan by (dx, dy); no rotation. Then cut to the photo.
Rect expectedCrop(float W, float H, float w, float h, float s, float dx, float dy) {
    // The photo is fitted to the crop view's width. For 640 x 480 in 320 x 270, k is 0.5 and the
    // view is 320 x 240.
    const float k = W / w;
    const float vw = w * k, vh = h * k;
    // The scaled view keeps its centre, which the pan then moves.
    const float fx = W / 2 + dx - vw * s / 2, fy = H / 2 + dy - vh * s / 2;
    // Photo pixels per point of the unscaled view, 2 in the same example.
    const float R = w / vw;
    float cw = W / s, ch = H / s;
    // The crop view's origin seen from inside the scaled photo view. With s = 2 and a pan of (10,
    // -20), fx is -150 and fy is -125, giving 75 and 62.5.
    const float ox = float((0.0 - fx) / s), oy = float((0.0 - fy) / s);
    // Raises a size only when its whole part is odd: 320 / 1.5 = 213.33 becomes 214, while 214.5
    // would stay as it is.
    if (long(cw) % 2 == 1) cw = float(std::ceil(double(cw)));
    if (long(ch) % 2 == 1) ch = float(std::ceil(double(ch)));
    const int x = int(std::trunc(ox * R)), y = int(std::trunc(oy * R));
    // Origin and size are truncated separately before adding; truncating their sum could give a
    // result one pixel larger.
    const int right = int(std::trunc(ox * R)) + int(std::trunc(cw * R));
    const int bottom = int(std::trunc(oy * R)) + int(std::trunc(ch * R));
    // With no gesture the photo is shorter than the crop view, so y is -30 and bottom is 510; the
    // cut leaves rows 0 to 480, the full height.
    const int cx = std::max(x, 0), cy = std::max(y, 0);
    return {cx, cy, std::min(right, int(w)) - cx, std::min(bottom, int(h)) - cy};
}

// Every pixel tells where it came from.
std::uint32_t pattern(int x, int y) {
    // Red and green hold the low bytes of x and y, blue their higher bits, so colours don't repeat
    // below 4096 in either direction. Pixel (639, 479) gives 0x7FDF21.
    return std::uint32_t((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x >> 8) * 16 + (y >> 8)));
}

class CropCommand : public ::testing::Test {
protected:
    int crop(const std::vector<std::string>& options, std::string* output = nullptr) {
        std::vector<std::string> argv = {std::string(KT8_BIN_DIR) + "/kt8", "crop"};
        argv.insert(argv.end(), options.begin(), options.end());
        return kt8::test::runProgram(argv, output);
    }
    // mkdtemp replaces the X's in place, so it needs the string's writable buffer. Each test gets
    // its own folder, removed with its contents by the destructor.
    fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "kt8-crop-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    ~CropCommand() override { fs::remove_all(folder); }
};

TEST_F(CropCommand, AxisAlignedCropsAreThePredictedRectangleOfThePhotosPixels) {
    const fs::path photo = folder / "pattern.png";
    ASSERT_TRUE(photos_test::writeRGBPNG(photo, 640, 480, pattern));
    // Each case states its gesture twice, as options for the program and as numbers for
    // expectedCrop; the two must be changed together.
    const struct {
        const char* name;
        std::vector<std::string> options;
        float cropViewWidth, scale, dx, dy;
    } cases[] = {
        {"no gestures: the whole photo", {}, 320, 1, 0, 0},
        {"pinch to 2, pan by 10,-20", {"--scale", "2", "--pan", "10,-20"}, 320, 2, 10, -20},
        {"pinch to 1.5: odd width raised", {"--scale", "1.5"}, 320, 1.5f, 0, 0},
        {"pan past the left edge", {"--pan", "-100,0"}, 320, 1, -100, 0},
        {"tablet-wide crop view", {"--model", "pad"}, 768, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = folder / "out.png";
        std::vector<std::string> options = {photo.string(), "--out", out.string()};
        options.insert(options.end(), c.options.begin(), c.options.end());
        std::string output;
        // out.png is reused by every case, so a failed run must stop the test here, before an
        // earlier case's picture is read as this one's.
        ASSERT_EQ(crop(options, &output), 0) << output;
        const auto saved = photos_test::readPNG(out);
        ASSERT_TRUE(saved.has_value());
        // The crop view is 270 high for both models; only its width differs.
        const Rect r = expectedCrop(c.cropViewWidth, 270, 640, 480, c.scale, c.dx, c.dy);
        ASSERT_EQ(saved->width, r.width);
        ASSERT_EQ(saved->height, r.height);
        int wrong = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const std::uint8_t* p = saved->at(x, y);
                const std::uint32_t want = pattern(x + r.x, y + r.y);
                // Adds at most one per pixel, for a wrong colour or an alpha other than 255, so a
                // shifted crop gives one failure with a count.
                wrong += (std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]) != want || p[3] != 255;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(CropCommand, RefusesWhatItCannotCropAndWritesNothing) {
    const fs::path photo = folder / "photo.png";
    ASSERT_TRUE(photos_test::writeRGBPNG(photo, 64, 48, pattern));
    const fs::path text = folder / "text.png";
    std::ofstream(text) << "not a picture";
    const fs::path out = folder / "out.png";
    // The pan of 1000 moves the 64-pixel-wide photo right out of the 320-wide crop view, leaving
    // no overlap to save.
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"not a picture", {text.string(), "--out", out.string()}},
        {"missing photo", {(folder / "none.png").string(), "--out", out.string()}},
        {"panned wholly away", {photo.string(), "--out", out.string(), "--pan", "1000,0"}},
        {"no output named", {photo.string()}},
        {"bad scale", {photo.string(), "--out", out.string(), "--scale", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        EXPECT_NE(crop(c.options, &output), 0);
        EXPECT_FALSE(output.empty());
        // No case here may create out.png, so finding it means a refused command still wrote
        // something.
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
