// Normalising a picture's orientation: each of the eight stored layouts comes back upright.
#include <gtest/gtest.h>

#include "app/IMageSelecetViewController.h"
#include "platform/uikit/UIImage.h"
#include "tests/cg/picture_fixtures.h"

using namespace pictures_test;

namespace {

class FixOrientation : public ::testing::Test {
protected:
    UIImage* fix(UIImage* image) { return screen->fixOrientation(image); }

private:
    NSAutoreleasePool pool;
    Ref<IMageSelecetViewController> screen = adopt(IMageSelecetViewController::alloc());
};

TEST_F(FixOrientation, EveryStoredLayoutComesBackAsTheUprightPixels) {
    // Wider than high, every pixel different: a turn, a mirror or an off-by-one all show.
    const Bitmap upright = makeBitmap(7, 4, uniqueColour);
    for (int exif = 1; exif <= 8; ++exif) {
        const auto code = UIImageOrientation(orientationCodeForEXIF(exif));
        SCOPED_TRACE(testing::Message() << "code " << code);
        UIImage* stored = UIImage::imageWithCGImage(share(storedLayout(upright, exif)), 1, code);
        ASSERT_EQ(stored->size(), CGSizeMake(7, 4));
        UIImage* fixed = fix(stored);
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->imageOrientation(), UIImageOrientationUp);
        EXPECT_EQ(fixed->scale(), 1);
        EXPECT_EQ(*fixed->CGImage()->pixels(), upright);
    }
}

TEST_F(FixOrientation, AnUprightPictureIsReturnedItself) {
    UIImage* upright = UIImage::imageWithCGImage(share(makeBitmap(3, 2, uniqueColour)));
    EXPECT_EQ(fix(upright), upright);
    EXPECT_EQ(fix(nullptr), nullptr);
}

TEST_F(FixOrientation, FractionalSizesAreCutToWholePixels) {
    // 1007 x 502 pixels at 10 per point report 100.7 x 50.2 points.
    UIImage* stored =
        UIImage::imageWithCGImage(share(makeBitmap(1007, 502, uniqueColour)), 10, UIImageOrientationUpMirrored);
    ASSERT_FLOAT_EQ(stored->size().width, 100.7f);
    UIImage* fixed = fix(stored);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->CGImage()->width(), 100);
    EXPECT_EQ(fixed->CGImage()->height(), 50);
    EXPECT_EQ(fixed->size(), CGSizeMake(100, 50));
}

TEST_F(FixOrientation, NothingWhenTheSizeDropsToZero) {
    // One pixel at two per point is half a point: no bitmap context can be that small.
    UIImage* stored = UIImage::imageWithCGImage(share(makeBitmap(1, 1, uniqueColour)), 2, UIImageOrientationDown);
    EXPECT_EQ(fix(stored), nullptr);
}

}  // namespace
