/*
 * Collects the three gestures in the transform of one image view, then turns that transform back
 * into a pixel rectangle. setImage fits the photo and records its fitted size, the handlers add
 * small steps to the transform, and finishCropping cuts the matching region from a turned copy of
 * the photo. The result waits in croppedImage for the caller. Call reset before setImage when a
 * new photo replaces a moved one, because setImage writes the image view's frame, which is
 * meaningful only under an identity transform.
 */
#include "app/CropImage/ImageCropperView.h"

#include <cmath>

#include "app/CropImage/UIImage+Rotation.h"
#include "platform/cg/CGImage.h"
#include "platform/runtime/methods.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"

KT8_OBJC_CLASS_IMPL(ImageCropperView, UIView)
KT8_OBJC_METHOD(ImageCropperView, moveImage, "moveImage:")
KT8_OBJC_METHOD(ImageCropperView, scaleImage, "scaleImage:")
KT8_OBJC_METHOD(ImageCropperView, rotateImage, "rotateImage:")

float _lastTransX = 0;
float _lastTransY = 0;
// Scale is remembered as a ratio and divided by, so it rests at 1, while the offsets and the angle
// are subtracted and rest at 0.
float _lastScale = 1.0f;
float _lastRotation = 0;

void ImageCropperView::setup() {
    setClipsToBounds(YES);
    setBackgroundColor(UIColor::clearColor());

    const CGRect f = frame();
    setImageView(adopt(UIImageView::alloc()->initWithFrame(CGRectMake(0, 0, f.size.width, f.size.height))));
    // UIImageView ignores touches by default, and without this the recognizers added below would
    // not fire.
    imageView_->setUserInteractionEnabled(YES);
    addSubview(imageView_.get());

    UIRotationGestureRecognizer* rotation = UIRotationGestureRecognizer::alloc();
    rotation->initWithTarget(this, sel_registerName("rotateImage:"));
    imageView_->addGestureRecognizer(rotation);
    rotation->release();

    UIPinchGestureRecognizer* pinch = UIPinchGestureRecognizer::alloc();
    pinch->initWithTarget(this, sel_registerName("scaleImage:"));
    imageView_->addGestureRecognizer(pinch);
    pinch->release();

    UIPanGestureRecognizer* pan = UIPanGestureRecognizer::alloc();
    pan->initWithTarget(this, sel_registerName("moveImage:"));
    // Exactly one finger pans, which leaves two-finger touches to the pinch and the rotation.
    pan->setMinimumNumberOfTouches(1);
    pan->setMaximumNumberOfTouches(1);
    imageView_->addGestureRecognizer(pan);
    pan->release();
}

ImageCropperView* ImageCropperView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return nullptr;
    setFrame(frame);
    setup();
    return this;
}

void ImageCropperView::moveImage(UIPanGestureRecognizer* recognizer) {
    // Measured in the crop view, which stays still, and not in the image view, which moves under
    // the finger.
    const CGPoint t = recognizer->translationInView(this);
    if (recognizer->state() == UIGestureRecognizerStateBegan) {
        _lastTransX = 0;
        _lastTransY = 0;
    }
    // The recognizer reports the distance since the gesture began, so only the part not yet
    // applied is added: reports of 10 and then 25 move the photo by 10 and then 15. Concatenating
    // the shift last keeps it in frame coordinates, so a turned or enlarged photo still follows
    // the finger.
    const CGAffineTransform moved = CGAffineTransformConcat(
        imageView_->transform(), CGAffineTransformMakeTranslation(t.x - _lastTransX, t.y - _lastTransY));
    _lastTransX = t.x;
    _lastTransY = t.y;
    imageView_->setTransform(moved);
}

void ImageCropperView::scaleImage(UIPinchGestureRecognizer* recognizer) {
    if (recognizer->state() == UIGestureRecognizerStateBegan) {
        _lastScale = 1.0f;
        return;
    }
    // The reported scale is also cumulative: reports of 1.2 and then 1.5 give factors of 1.2 and
    // 1.25, which multiply to 1.5.
    const float factor = recognizer->scale() / _lastScale;
    imageView_->setTransform(CGAffineTransformScale(imageView_->transform(), factor, factor));
    _lastScale = recognizer->scale();
}

void ImageCropperView::rotateImage(UIRotationGestureRecognizer* recognizer) {
    // A cancelled rotation ends the gesture as surely as an ended one: the next starts from 0.
    if (recognizer->state() == UIGestureRecognizerStateEnded ||
        recognizer->state() == UIGestureRecognizerStateCancelled) {
        _lastRotation = 0;
        return;
    }
    // Only the turn since the last report is applied; the memory is cleared at the end of a
    // gesture, not at its start.
    const float turn = recognizer->rotation() - _lastRotation;
    imageView_->setTransform(CGAffineTransformRotate(imageView_->transform(), turn));
    _lastRotation = recognizer->rotation();
}

void ImageCropperView::setImage(UIImage* image) {
    // No photo, or one without size, cannot be fitted: the crop view is simply left empty.
    if (!image || !(image->size().width > 0) || !(image->size().height > 0)) {
        _image = nullptr;
        imageView_->setImage(nullptr);
        return;
    }
    if (image != _image.get()) _image = image;
    const CGRect f = frame();
    const CGSize size = image->size();
    // Width alone decides the fit. A 640 by 960 photo in a frame 320 wide gets k = 0.5 and is
    // shown at 320 by 480; what exceeds the frame's height is clipped.
    const float k = f.size.width / size.width;
    imageView_->setFrame(CGRectMake(0, 0, size.width * k, size.height * k));
    _originalImageViewSize = CGSizeMake(size.width * k, size.height * k);
    imageView_->setImage(image);
    imageView_->setCenter(CGPointMake(f.size.width / 2, f.size.height / 2));
}

void ImageCropperView::finishCropping() {
    if (!_image) {
        setCroppedImage(nullptr);
        return;
    }
    const CGRect f = frame();
    // Scale and angle are read back from the layer, where all gestures have been combined.
    const float s = imageView_->layer()->valueForKeyPath("transform.scale.x"_ns)->floatValue();
    const float a = imageView_->layer()->valueForKeyPath("transform.rotation.z"_ns)->floatValue();
    // Photo units per point of the fitted view: 3000 across shown at 300 gives 10.
    const float R = _image->size().width / _originalImageViewSize.width;
    float cw = f.size.width / s;
    float ch = f.size.height / s;
    // For a turned view, frame is the box around it, the same box that the turned copy below
    // fills, so the two corners correspond.
    const CGRect placed = imageView_->frame();
    // Distance from the photo box's corner to the crop frame's corner, with the zoom taken out. At
    // scale 2 and an origin of -150 this is 75, or 750 in the photo when R is 10.
    const float ox = static_cast<float>((0.0 - double(placed.origin.x)) / double(s));
    const float oy = static_cast<float>((0.0 - double(placed.origin.y)) / double(s));
    // Tests the whole part only: 135.5 becomes 136, while 134.5 stays as it is.
    if (static_cast<long>(cw) % 2 == 1) cw = static_cast<float>(std::ceil(double(cw)));
    if (static_cast<long>(ch) % 2 == 1) ch = static_cast<float>(std::ceil(double(ch)));
    const CGRect crop = CGRectMake(std::trunc(ox * R), std::trunc(oy * R), std::trunc(cw * R), std::trunc(ch * R));

    UIImage* rotated = imageRotatedByRadians(image(), a);
    CGImageRef sub = CGImageCreateWithImageInRect(rotated ? rotated->CGImage() : CGImageRef(), crop);
    setCroppedImage(UIImage::imageWithCGImage(sub, _image->scale(), _image->imageOrientation()));
    // Balances the Create call above; the UIImage keeps its own hold on the bitmap.
    CGImageRelease(sub);
}

void ImageCropperView::reset() { imageView_->setTransform(CGAffineTransformIdentity); }

ImageCropperView::~ImageCropperView() {
    _image = nullptr;
    croppedImage_ = nullptr;
    imageView_ = nullptr;
}
