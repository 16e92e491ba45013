#include "platform/uikit/UIImage.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/graphics/png_codec.h"

KT8_OBJC_CLASS_IMPL(UIImage, NSObject)

UIImage* UIImage::imageWithContentsOfFile(const NSString* path) {
    if (!path) return nullptr;
    auto bitmap = kt8::gfx::decodePNGFile(kt8::hostPathFor(path->string()));
    if (!bitmap) return nullptr;
    return imageWithCGImage(std::make_shared<const kt8::gfx::Bitmap>(std::move(*bitmap)));
}

UIImage* UIImage::imageWithCGImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation) {
    if (!image || !(scale > 0)) return nullptr;
    UIImage* picture = alloc();
    picture->bitmap_ = std::move(image);
    picture->scale_ = scale;
    picture->orientation_ = orientation;
    picture->autorelease();
    return picture;
}

CGSize UIImage::size() const {
    const CGFloat w = CGFloat(bitmap_->width()) / scale_, h = CGFloat(bitmap_->height()) / scale_;
    switch (orientation_) {
    case UIImageOrientationLeft:
    case UIImageOrientationRight:
    case UIImageOrientationLeftMirrored:
    case UIImageOrientationRightMirrored:
        return CGSizeMake(h, w);
    default:
        return CGSizeMake(w, h);
    }
}
