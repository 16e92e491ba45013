// A picture loaded from a file and shown far smaller than it is stored, as the keyboard's
// background is: the view shows the whole picture averaged down to its pixels, and the picture is
// never decoded whole, while it still reports its own size.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/graphics/area_reduction.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/png_codec.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/ResultAssertions.h"

namespace {

namespace fs = std::filesystem;

// Noise on a gradient with a hard edge, so both a misplaced sample and aliasing show.
kt8::gfx::Bitmap texturedPicture(int width, int height) {
    kt8::gfx::Bitmap bitmap = *kt8::gfx::Bitmap::create(width, height);
    std::minstd_rand random(11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int edge = x > width / 3 ? 120 : 0;
            const auto level = [&](int base) {
                return std::uint8_t(std::clamp(base + int(random() % 61) - 30, 0, 255));
            };
            bitmap.setPixel(x, y, {level(x * 200 / width + 20), level(edge + 40), level(y * 200 / height + 20), 255});
        }
    return bitmap;
}

TEST(ImageViewOfAFile, ShowsThePictureAreaAveragedToItsPixelsWithoutDecodingItWhole) {
    std::string pattern = (fs::temp_directory_path() / "kt8-image-view-file-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const kt8::gfx::Bitmap picture = texturedPicture(1003, 701);
    const std::vector<std::uint8_t> png = kt8::gfx::encodePNG(picture);
    ASSERT_TRUE(kt8::test::succeeded(kt8::atomicWriteFile(folder / "picture.png", png)));
    const fs::path previousRoot = kt8::deviceRoot();
    kt8::setDeviceRoot(folder);

    NSAutoreleasePool pool;
    UIImage* image = UIImage::imageWithContentsOfFile("/picture.png"_ns);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size().width, 1003) << "the picture is the file, whatever it is drawn at";
    EXPECT_EQ(image->size().height, 701);
    const Ref<UIImageView> view = adopt(UIImageView::alloc()->initWithImage(image));
    view->setFrame(CGRectMake(0, 0, 80, 60));
    const std::optional<kt8::gfx::Bitmap> shown = kt8::renderView(view.get(), 2);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(image->CGImage()->isStillInFile());

    const std::optional<kt8::gfx::Bitmap> expected = kt8::gfx::reduceByAreaAveraging(picture, 160, 120);
    ASSERT_TRUE(expected);
    ASSERT_EQ(shown->width(), 160);
    int worst = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((shown->argbRow(y)[x] >> shift) & 0xFF) -
                                                 int((expected->argbRow(y)[x] >> shift) & 0xFF)));
    EXPECT_LE(worst, 2);
    kt8::setDeviceRoot(previousRoot);
    fs::remove_all(folder);
}

}  // namespace
