// Turning pictures: angle conversions in single precision, canvas sizes, which way the
// picture turns, and the transparent corners.
#include <gtest/gtest.h>

#include <cmath>

#include "app/CropImage/UIImage+Rotation.h"
#include "tests/cg/picture_fixtures.h"

using namespace pictures_test;

namespace {

constexpr RGBA8 kMarker{255, 0, 0, 255};
constexpr RGBA8 kBody{0, 160, 0, 255};

// 100 x 50 with a 10 x 10 marker in its top-left corner.
UIImage* markedPicture() {
    return UIImage::imageWithCGImage(
        share(makeBitmap(100, 50, [](int x, int y) { return x < 10 && y < 10 ? kMarker : kBody; })));
}

// The box around a w x h rectangle turned by theta, worked out directly.
CGSize turnedBox(float w, float h, float theta) {
    const float c = std::cos(theta), s = std::sin(theta);
    return {std::fabs(w * c) + std::fabs(h * s), std::fabs(w * s) + std::fabs(h * c)};
}

void expectCanvasNear(UIImage* turned, CGSize box) {
    EXPECT_LT(std::fabs(float(turned->CGImage()->width()) - box.width), 1.0f);
    EXPECT_LT(std::fabs(float(turned->CGImage()->height()) - box.height), 1.0f);
}

class Rotation : public ::testing::Test {
    NSAutoreleasePool pool;
};

TEST_F(Rotation, AngleConversionsRoundAsTheAppNeeds) {
    EXPECT_EQ(DegreesToRadians(90), 1.5707964f);
    EXPECT_EQ(RadiansToDegrees(1.5707964f), 90.0f);
    // Through degrees and back, 0.3 becomes the float after the one nearest 0.3.
    EXPECT_EQ(DegreesToRadians(RadiansToDegrees(0.3f)), 0.30000004f);
    EXPECT_NE(0.30000004f, 0.3f);
}

TEST_F(Rotation, NoTurnIsAnExactCopy) {
    UIImage* picture = markedPicture();
    UIImage* turned = imageRotatedByDegrees(picture, 0);
    ASSERT_NE(turned, nullptr);
    EXPECT_NE(turned, picture);
    EXPECT_EQ(*turned->CGImage()->pixels(), *picture->CGImage()->pixels());
    EXPECT_EQ(turned->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(turned->scale(), 1);
}

TEST_F(Rotation, QuarterTurnsSwapTheSidesAndGoClockwiseForPositiveAngles) {
    struct Case {
        float degrees;
        int markerX, markerY;
    };
    // On the 50 x 100 canvas the marker's centre (5, 5) goes to the top-right corner for a
    // clockwise quarter turn and to the bottom-left for an anticlockwise one.
    const Case cases[] = {{90, 44, 5}, {-90, 5, 94}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        UIImage* turned = imageRotatedByDegrees(markedPicture(), c.degrees);
        ASSERT_NE(turned, nullptr);
        expectCanvasNear(turned, turnedBox(100, 50, DegreesToRadians(c.degrees)));
        const auto pixels = turned->CGImage()->pixels();
        EXPECT_EQ(pixels->pixel(c.markerX, c.markerY), kMarker);
        EXPECT_EQ(pixels->pixel(pixels->width() - 1 - c.markerX, c.markerY), kBody);
        EXPECT_EQ(pixels->pixel(c.markerX, pixels->height() - 1 - c.markerY), kBody);
        EXPECT_EQ(pixels->pixel(pixels->width() / 2, pixels->height() / 2), kBody);
    }
}

TEST_F(Rotation, AnEighthTurnLeavesTheCornersTransparent) {
    UIImage* square = UIImage::imageWithCGImage(share(makeBitmap(100, 100, [](int, int) { return kBody; })));
    UIImage* turned = imageRotatedByDegrees(square, 45);
    ASSERT_NE(turned, nullptr);
    expectCanvasNear(turned, turnedBox(100, 100, DegreesToRadians(45)));
    const auto pixels = turned->CGImage()->pixels();
    const int right = pixels->width() - 1, bottom = pixels->height() - 1;
    for (auto [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}, {20, 20}})
        EXPECT_EQ(pixels->pixel(x, y).a, 0) << x << "," << y;
    // The turned square's own corners touch the canvas edges at their middles.
    for (auto [x, y] : {std::pair{right / 2, 2}, {2, bottom / 2}, {right / 2, bottom / 2}})
        EXPECT_EQ(pixels->pixel(x, y), kBody) << x << "," << y;
}

TEST_F(Rotation, RadiansGoThroughDegrees) {
    UIImage* picture = markedPicture();
    UIImage* byRadians = imageRotatedByRadians(picture, 0.3f);
    UIImage* byDegrees = imageRotatedByDegrees(picture, RadiansToDegrees(0.3f));
    ASSERT_NE(byRadians, nullptr);
    ASSERT_NE(byDegrees, nullptr);
    EXPECT_EQ(*byRadians->CGImage()->pixels(), *byDegrees->CGImage()->pixels());
    expectCanvasNear(byRadians, turnedBox(100, 50, 0.30000004f));
    EXPECT_EQ(imageRotatedByRadians(nullptr, 1), nullptr);
}

}  // namespace
