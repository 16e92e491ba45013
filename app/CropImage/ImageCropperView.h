#pragma once
// The crop frame: shows one photo that the person moves with one finger, scales with a pinch and
// turns with a twist, and renders the part inside the frame at the photo's own resolution.
#include "platform/uikit/UIImageView.h"

class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIRotationGestureRecognizer;

class ImageCropperDelegate {
public:
    virtual ~ImageCropperDelegate() = default;
};

class ImageCropperView : public UIView {
    KT8_OBJC_CLASS(ImageCropperView)
public:
    void setup();
    ImageCropperView* initWithFrame(CGRect frame);
    void moveImage(UIPanGestureRecognizer* recognizer);
    void scaleImage(UIPinchGestureRecognizer* recognizer);
    void rotateImage(UIRotationGestureRecognizer* recognizer);
    void setImage(UIImage* image);
    void finishCropping();
    void reset();
    ~ImageCropperView() override;

    UIImageView* imageView() const { return imageView_.get(); }
    void setImageView(UIImageView* imageView) { imageView_ = imageView; }
    UIImage* image() const { return _image.get(); }
    ImageCropperDelegate* delegate() const { return delegate_; }
    void setDelegate(ImageCropperDelegate* delegate) { delegate_ = delegate; }
    UIImage* croppedImage() const { return croppedImage_.get(); }
    void setCroppedImage(UIImage* image) { croppedImage_ = image; }

    CGSize originalImageViewSize() const { return _originalImageViewSize; }

private:
    Ref<UIImageView> imageView_;
    ImageCropperDelegate* delegate_ = nullptr;  // not owned
    CGSize _originalImageViewSize = CGSizeZero;
    Ref<UIImage> _image;
    Ref<UIImage> croppedImage_;
};

// The gesture memory, shared by every crop view of the process.
extern float _lastTransX, _lastTransY, _lastScale, _lastRotation;
