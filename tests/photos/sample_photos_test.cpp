// The album's sample photos: JPEGs carry the EXIF orientation they were written with, and each
// comes out upright once the image screen has normalised it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/IMageSelecetViewController.h"
#include "platform/deviceimage/SamplePhotos.h"
#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/graphics/jpeg_codec.h"
#include "platform/uikit/UIImage.h"
#include "tests/cg/picture_fixtures.h"
#include "tests/support/TestDevice.h"

namespace {

using kt8::gfx::RGBA8;

// Compares each channel separately and ignores alpha. The tolerance leaves room for JPEG's lossy
// colours.
bool near(RGBA8 a, RGBA8 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class SamplePhotos : public ::testing::Test {
protected:
    // One device serves the whole suite; the test that uses it only reads its album.
    static void SetUpTestSuite() { device = new kt8::test::TestDevice(32); }
    static void TearDownTestSuite() { delete device; }
    static inline kt8::test::TestDevice* device = nullptr;

    // Declared before `screen` so that it is destroyed after it, and autoreleased images stay
    // alive for the whole test.
    NSAutoreleasePool pool;
    Ref<IMageSelecetViewController> screen = adopt(IMageSelecetViewController::alloc());
};

TEST_F(SamplePhotos, AlbumPhotosCarryTheirOrientationAndShowUprightWithTheMarkerTopLeft) {
    // `exif` is the tag expected in the file, and the sizes are those after turning upright. For
    // tags 6 and 8 the stored pixels lie on their side, so a photo shown at 1200 x 1600 is stored
    // as 1600 x 1200.
    struct Case {
        const char* file;
        int exif;
        int shownWidth, shownHeight;
    };
    // Both aspect ratios, and orientations that store the pixels turned each way.
    const Case cases[] = {
        {"IMG_0001.JPG", 1, 640, 480},   {"IMG_0002.JPG", 6, 1200, 1600}, {"IMG_0003.JPG", 3, 2048, 1536},
        {"IMG_0004.JPG", 8, 1080, 1440}, {"IMG_0005.PNG", 1, 800, 600},
    };
    // Needed before imageWithContentsOfFile, which is given a device path; readWholeFile below
    // gets a host path instead.
    kt8::setDeviceRoot(device->root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string devicePath = std::string("/var/mobile/Media/DCIM/100APPLE/") + c.file;
        std::string bytes;
        ASSERT_TRUE(kt8::readWholeFile(device->hostPath(devicePath), 64 << 20, bytes));
        const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const bool isJPEG = std::string(c.file).ends_with(".JPG");
        // The PNG sample must not pass as a JPEG, and it has no orientation check of its own.
        EXPECT_EQ(kt8::gfx::looksLikeJPEG(data), isJPEG);
        if (isJPEG) {
            EXPECT_EQ(kt8::gfx::readEXIFOrientation(data), c.exif);
        }

        UIImage* stored = UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(devicePath));
        ASSERT_NE(stored, nullptr);
        UIImage* upright = screen->fixOrientation(stored);
        ASSERT_NE(upright, nullptr);
        const kt8::gfx::Bitmap& pixels = *upright->CGImage()->pixels();
        ASSERT_EQ(pixels.width(), c.shownWidth);
        ASSERT_EQ(pixels.height(), c.shownHeight);
        // The marker is a tenth of the shorter side; look inside it, and at the same place in the
        // other three corners, where it must not be.
        const int in = std::min(c.shownWidth, c.shownHeight) / 20;
        // For 640 x 480, `in` is 24, the middle of a 48-pixel marker, and the far corners are
        // sampled at x = 615 and y = 455.
        const int right = c.shownWidth - 1 - in, bottom = c.shownHeight - 1 - in;
        // The marker must match within 24 per channel, while each other corner must differ by more
        // than 80 in at least one channel. A turned or mirrored result fails one of the two.
        EXPECT_TRUE(near(pixels.pixel(in, in), kt8::kSampleMarkerColor, 24));
        for (auto [x, y] : {std::pair{right, in}, {in, bottom}, {right, bottom}})
            EXPECT_FALSE(near(pixels.pixel(x, y), kt8::kSampleMarkerColor, 80)) << x << "," << y;
    }
}

TEST(SamplePhotoLayout, StoredPixelsMatchEachEXIFLayout) {
    // Unequal sides and a different colour for each pixel make every turn and mirror image
    // distinguishable.
    const pictures_test::Bitmap shown = pictures_test::makeBitmap(5, 3, pictures_test::uniqueColour);
    for (int exif = 1; exif <= 8; ++exif) {
        SCOPED_TRACE(exif);
        const auto stored = kt8::storedForOrientation(shown, exif);
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(*stored == pictures_test::storedLayout(shown, exif));
    }
}

TEST(SamplePhotoLayout, JPEGWriterRecordsEveryOrientationAndKeepsTheSize) {
    // Unequal sides here too, so a decoder that swapped them would be noticed.
    const pictures_test::Bitmap picture = pictures_test::makeBitmap(24, 16, pictures_test::uniqueColour);
    for (int exif = 1; exif <= 8; ++exif) {
        SCOPED_TRACE(exif);
        const std::vector<std::uint8_t> jpeg = kt8::gfx::encodeJPEG(picture, 90, exif);
        EXPECT_EQ(kt8::gfx::readEXIFOrientation(jpeg), exif);
        const auto decoded = kt8::gfx::decodeJPEG(jpeg);
        ASSERT_TRUE(decoded.has_value());
        // The size stays 24 x 16 even for tags 5 to 8, which swap the sides when shown: decodeJPEG
        // reports the orientation and leaves turning to its caller.
        EXPECT_EQ(decoded->bitmap.width(), 24);
        EXPECT_EQ(decoded->bitmap.height(), 16);
        EXPECT_EQ(decoded->exifOrientation, exif);
    }
}

}  // namespace
