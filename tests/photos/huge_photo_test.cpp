// A camera's 108-megapixel photo, beyond what a bitmap may hold, on every road a photo takes:
// added to the album, shown there as a thumbnail, and framed and saved by `kt8 crop`, upright
// under its EXIF orientation. A PNG beyond the limit is refused with its size and the limit.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/graphics/canvas.h"
#include "platform/uikit/PhotoAlbumViewController.h"
#include "platform/uikit/UIImagePickerController.h"
#include "tests/graphics/large_jpeg.h"
#include "tests/graphics/png_fixtures.h"
#include "tests/photos/photo_files.h"
#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace {

namespace fs = std::filesystem;
namespace fixtures = kt8::gfx::testing;

bool near(const std::uint8_t* rgba, kt8::gfx::RGBA8 wanted) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 16; };
    return close(rgba[0], wanted.r) && close(rgba[1], wanted.g) && close(rgba[2], wanted.b) && rgba[3] == 255;
}

class HugePhoto : public ::testing::Test {
protected:
    // Shown 9000 x 12000, stored on its side as a camera held upright stores it.
    static void SetUpTestSuite() { photo_ = new std::vector<std::uint8_t>(fixtures::writeLargeJPEG({9000, 12000, 6})); }
    static void TearDownTestSuite() { delete photo_; }

    static fs::path write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
    static int kt8(std::vector<std::string> args, std::string* output) {
        args.insert(args.begin(), std::string(KT8_BIN_DIR) + "/kt8");
        return kt8::test::runProgram(args, output);
    }

    static inline std::vector<std::uint8_t>* photo_ = nullptr;
    kt8::test::TestDevice device{32};
    fs::path outside = device.root() / "outside";
    bool made = fs::create_directory(outside);
};

TEST_F(HugePhoto, IsFramedAndSavedUprightAtTheScaleItIsDecodedAt) {
    const fs::path out = outside / "framed.png";
    std::string output;
    ASSERT_EQ(kt8({"crop", write(outside / "IMG_9000.JPG", *photo_).string(), "--out", out.string()}, &output), 0)
        << output;
    // Decoded at half its size, 4500 x 6000 upright; the crop view frames its full width and the
    // middle of its height, across the line between its red and green top and its blue bottom.
    const auto saved = photos_test::readPNG(out);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 4500);
    EXPECT_GT(saved->height, 3000);
    EXPECT_LT(saved->height, 4500);
    EXPECT_TRUE(near(saved->at(saved->width / 4, saved->height / 10), fixtures::kLargeTopLeft));
    EXPECT_TRUE(near(saved->at(saved->width * 3 / 4, saved->height / 10), fixtures::kLargeTopRight));
    EXPECT_TRUE(near(saved->at(saved->width / 2, saved->height * 9 / 10), fixtures::kLargeBottom));
}

TEST_F(HugePhoto, JoinsTheAlbumAndShowsThereAsAnUprightThumbnail) {
    std::string output;
    ASSERT_EQ(kt8({"device", "add-photo", write(outside / "IMG_9000.JPG", *photo_).string(), "--device",
                   device.root().string()},
                  &output),
              0)
        << output;
    const std::string devicePath = std::string(kt8::kSavedPhotosFolder) + "/IMG_9000.JPG";
    ASSERT_TRUE(fs::exists(device.hostPath(devicePath)));

    kt8::setDeviceRoot(device.root());
    NSAutoreleasePool pool;
    const Ref<UIImagePickerController> picker = adopt(UIImagePickerController::alloc()->init());
    UIViewController* album = picker->viewControllers().front().get();
    album->viewWillAppear(NO);
    PhotoAlbumCell* cell = nullptr;
    for (const Ref<UIView>& view : album->view()->subviews())
        if (auto* c = dynamic_cast<PhotoAlbumCell*>(view.get()); c && c->devicePath() == devicePath) cell = c;
    ASSERT_TRUE(cell) << "the photo is offered";
    const int side = static_cast<int>(cell->bounds().size.width);
    auto drawn = kt8::gfx::Bitmap::create(side, side);
    ASSERT_TRUE(drawn);
    {
        auto canvas = kt8::gfx::Canvas::create(*drawn);
        ASSERT_TRUE(canvas);
        cell->drawContent(*canvas);
    }
    // The middle square of the upright photo: red and green above, blue below.
    const auto at = [&](double x, double y) { return drawn->pixel(int(x * side), int(y * side)); };
    const auto rgba = [](kt8::gfx::RGBA8 c) { return std::array<std::uint8_t, 4>{c.r, c.g, c.b, c.a}; };
    EXPECT_TRUE(near(rgba(at(0.25, 0.2)).data(), fixtures::kLargeTopLeft));
    EXPECT_TRUE(near(rgba(at(0.75, 0.2)).data(), fixtures::kLargeTopRight));
    EXPECT_TRUE(near(rgba(at(0.5, 0.8)).data(), fixtures::kLargeBottom));
}

TEST_F(HugePhoto, APNGBeyondTheLimitIsRefusedWithItsSizeAndTheLimit) {
    const fs::path png = write(outside / "scan.png", fixtures::pngClaimingSize(20000, 15000));
    for (const auto& args :
         {std::vector<std::string>{"device", "add-photo", png.string(), "--device", device.root().string()},
          std::vector<std::string>{"crop", png.string(), "--out", (outside / "out.png").string()}}) {
        SCOPED_TRACE(args.front());
        std::string output;
        EXPECT_NE(kt8(args, &output), 0);
        EXPECT_NE(output.find("is a PNG of 20000 x 15000 pixels"), std::string::npos) << output;
        EXPECT_NE(output.find("100 megapixels"), std::string::npos) << output;
    }
    EXPECT_FALSE(fs::exists(outside / "out.png"));
    EXPECT_FALSE(fs::exists(device.hostPath(std::string(kt8::kSavedPhotosFolder) + "/scan.png")));
}

}  // namespace
