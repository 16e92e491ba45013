// The crop view's fitting, gesture handlers and crop rectangle, with the worked examples of a
// 320 by 300 crop view.
#include <gtest/gtest.h>

#include "app/CropImage/ImageCropperView.h"
#include "platform/graphics/picture.h"
#include "platform/uikit/UIGestureRecognizer+Private.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"

namespace {

// A photo whose pixel at (x, y) has red x % 256, green y % 256 and blue x / 256 + 8 * (y / 256),
// so any crop tells where it was cut.
UIImage* patternPhoto(int width, int height) {
    auto bitmap = kt8::gfx::Bitmap::create(width, height);
    // The packing is unambiguous while x stays below 2048, as blue keeps x / 256 in its low three
    // bits, and y below 8192, as the rest of blue holds y / 256.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->setPixel(
                x, y, {std::uint8_t(x % 256), std::uint8_t(y % 256), std::uint8_t(x / 256 + 8 * (y / 256)), 255});
    return UIImage::imageWithCGImage(kt8::gfx::Picture::holding(std::move(*bitmap)));
}

class CropView : public ::testing::Test {
protected:
    void SetUp() override {
        // This gesture memory lies outside the crop view and outlives it, so each test must put it
        // back or inherit the last one's values. Scale rests at 1 because it is a factor; the
        // others are offsets and rest at 0.
        _lastTransX = _lastTransY = _lastRotation = 0;
        _lastScale = 1;
        // Image view frames in these tests are in the crop view's own coordinates, so the 130
        // never shows up in them.
        crop = adopt(ImageCropperView::alloc()->initWithFrame(CGRectMake(0, 130, 320, 300)));
    }

    template <class Recognizer>
    Ref<Recognizer> recognizer() {
        Ref<Recognizer> r = adopt(Recognizer::alloc());
        // No target is needed, since the tests call the crop view's handlers themselves.
        r->initWithTarget(nullptr, nullptr);
        return r;
    }

    void pinch(CGFloat scale) {
        auto r = recognizer<UIPinchGestureRecognizer>();
        step(r.get(), UIGestureRecognizerStateBegan, [&] { crop->scaleImage(r.get()); });
        // Set after the began step, which only resets the scale memory; the changed step is the
        // one that applies it.
        r->setScale(scale);
        step(r.get(), UIGestureRecognizerStateChanged, [&] { crop->scaleImage(r.get()); });
        step(r.get(), UIGestureRecognizerStateEnded, [&] { crop->scaleImage(r.get()); });
    }

    void pan(CGFloat dx, CGFloat dy) {
        auto r = recognizer<UIPanGestureRecognizer>();
        // Set before the began step, because moveImage already applies the translation there. The
        // ended step adds nothing more.
        r->setTranslation(CGPointMake(dx, dy), crop.get());
        step(r.get(), UIGestureRecognizerStateBegan, [&] { crop->moveImage(r.get()); });
        step(r.get(), UIGestureRecognizerStateEnded, [&] { crop->moveImage(r.get()); });
    }

    template <class Handler>
    static void step(UIGestureRecognizer* r, UIGestureRecognizerState state, Handler handler) {
        // A refused state change ends this function before the handler runs, though not the
        // calling test.
        ASSERT_TRUE(UIGestureRecognizerPrivate::setState(r, state));
        handler();
    }

    // Where the crop's first pixel came from in the pattern photo, and the crop's size.
    std::vector<int> cropOrigin() {
        // croppedImage() gives what the latest finishCropping() made, so this has to come first.
        crop->finishCropping();
        UIImage* result = crop->croppedImage();
        if (!result) return {};
        const kt8::gfx::RGBA8 p = result->CGImage()->pixels()->pixel(0, 0);
        // Undoes patternPhoto's packing. Pixel (300, 260) is stored as red 44, green 4, blue 1 + 8
        // = 9, which gives back 44 + 256 * 1 = 300 and 4 + 256 * 1 = 260.
        return {p.r + 256 * (p.b % 8), p.g + 256 * (p.b / 8), result->CGImage()->width(), result->CGImage()->height()};
    }

    Ref<ImageCropperView> crop;
};

TEST_F(CropView, FitsEveryPhotoToItsWidthAndCentresIt) {
    struct Case {
        int w, h;
        CGRect frame;
    };
    // The width sets the scale and the height follows. 640 by 480 is halved to 320 by 240, leaving
    // (300 - 240) / 2 = 30 above; the tall photo becomes 640 high and starts at (300 - 640) / 2 =
    // -170, overflowing both ends.
    for (const Case& c : {Case{640, 480, CGRectMake(0, 30, 320, 240)}, Case{400, 100, CGRectMake(0, 110, 320, 80)},
                          Case{640, 1280, CGRectMake(0, -170, 320, 640)}}) {
        crop->setImage(patternPhoto(c.w, c.h));
        EXPECT_EQ(crop->imageView()->frame(), c.frame) << c.w << "x" << c.h;
        EXPECT_EQ(crop->originalImageViewSize(), c.frame.size);
    }
}

TEST_F(CropView, CropRectanglesOfTheWorkedExamples) {
    UIImage* photo = patternPhoto(640, 480);
    crop->setImage(photo);
    EXPECT_EQ(cropOrigin(), (std::vector<int>{0, 0, 640, 480})) << "rectangle (0, -60, 640, 600) cut to the photo";

    // At 1.5 the window shows 320 / 1.5 = 213.33 by 200 fitted points, starting 53.33 across and
    // 20 down. With two pixels to a fitted point the origin is (106.67, 40), cut to (106, 40), and
    // the raised width 214 gives 428.
    pinch(1.5f);
    EXPECT_EQ(cropOrigin(), (std::vector<int>{106, 40, 428, 400})) << "213.33 raised to 214 by the odd-size rule";

    // View and scale memory both go back to the start, so the next pinch is measured from the
    // fitted photo and not on top of the 1.5.
    crop->reset();
    _lastScale = 1;
    pinch(2.0f);
    // Doubled, the photo is 640 by 480 with its corner at (-160, -90), one pixel to a point. The
    // pan moves the corner to (-150, -110) without being multiplied by the scale, so the crop
    // starts at (150, 110).
    pan(10, -20);
    EXPECT_EQ(cropOrigin(), (std::vector<int>{150, 110, 320, 300}));
}

TEST_F(CropView, GestureStepsThatChangeNothing) {
    crop->setImage(patternPhoto(640, 480));
    auto p = recognizer<UIPinchGestureRecognizer>();
    p->setScale(3);
    step(p.get(), UIGestureRecognizerStateBegan, [&] { crop->scaleImage(p.get()); });
    EXPECT_TRUE(CGAffineTransformIsIdentity(crop->imageView()->transform())) << "a pinch's began step only resets";

    auto r = recognizer<UIRotationGestureRecognizer>();
    step(r.get(), UIGestureRecognizerStateBegan, [&] { crop->rotateImage(r.get()); });
    r->setRotation(0.5f);
    step(r.get(), UIGestureRecognizerStateChanged, [&] { crop->rotateImage(r.get()); });
    EXPECT_FLOAT_EQ(_lastRotation, 0.5f);
    const CGAffineTransform turned = crop->imageView()->transform();
    // Cancelling does not turn the photo back; the angle reached so far stays.
    step(r.get(), UIGestureRecognizerStateCancelled, [&] { crop->rotateImage(r.get()); });
    EXPECT_EQ(crop->imageView()->transform(), turned);
    EXPECT_EQ(_lastRotation, 0) << "a cancelled rotation clears the memory as an ended one does";
}

TEST_F(CropView, APanAppliesItsWholeTranslationAtItsBeganStep) {
    crop->setImage(patternPhoto(640, 480));
    pan(12, 7);
    // From the fitted (0, 30), moved by (12, 7) once, although two steps were sent.
    EXPECT_EQ(crop->imageView()->frame(), CGRectMake(12, 37, 320, 240));
}

TEST_F(CropView, ResetAndRepeatedSetImageReturnToTheFittedPlace) {
    UIImage* photo = patternPhoto(640, 480);
    crop->setImage(photo);
    pinch(2);
    crop->finishCropping();
    // Holds its own reference, so the pointer compared at the end cannot be a freed picture.
    Ref<UIImage> result(crop->croppedImage());
    crop->setImage(photo);
    EXPECT_FALSE(CGAffineTransformIsIdentity(crop->imageView()->transform())) << "the same photo keeps the transform";
    // Puts the photo back in place but leaves the last crop result alone.
    crop->reset();
    EXPECT_EQ(crop->imageView()->frame(), CGRectMake(0, 30, 320, 240));
    EXPECT_EQ(crop->croppedImage(), result.get());
}

TEST_F(CropView, NoPhotoOrAnEmptyOneClearsThePhotoAndKeepsTheFrame) {
    crop->setImage(patternPhoto(640, 480));
    crop->setImage(nullptr);
    EXPECT_EQ(crop->image(), nullptr);
    EXPECT_EQ(crop->imageView()->frame(), CGRectMake(0, 30, 320, 240));
    crop->finishCropping();
    EXPECT_EQ(crop->croppedImage(), nullptr);
}

TEST_F(CropView, ACropWhollyOutsideThePhotoGivesNothing) {
    crop->setImage(patternPhoto(640, 480));
    // Moves the photo's left edge to 2000, far right of the 320-wide window, so the two share no
    // area and the result is null instead of an empty picture.
    pan(2000, 0);
    crop->finishCropping();
    EXPECT_EQ(crop->croppedImage(), nullptr);
}

}  // namespace
