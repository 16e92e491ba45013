#include "platform/uikit/UIImage.h"

#include <filesystem>

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/png_codec.h"
#include "platform/uikit/UIScreen.h"

KT8_OBJC_CLASS_IMPL(UIImage, NSObject)

UIImage* UIImage::imageWithContentsOfFile(const NSString* path) {
    if (!path) return nullptr;
    auto bitmap = kt8::gfx::decodePNGFile(kt8::hostPathFor(path->string()));
    if (!bitmap) return nullptr;
    return imageWithCGImage(std::make_shared<const kt8::gfx::Bitmap>(std::move(*bitmap)));
}

UIImage* UIImage::imageNamed(const NSString* name) {
    if (!name || name->string().empty()) return nullptr;
    const std::filesystem::path file(name->string());
    const std::string stem = std::filesystem::path(file).replace_extension().string();
    const std::string extension = file.has_extension() ? file.extension().string().substr(1) : "png";
    NSBundle* bundle = NSBundle::mainBundle();
    const NSString* type = NSString::stringWithUTF8String(extension);
    if (UIScreen::mainScreen()->scale() >= 2) {
        if (UIImage* sharp = imageWithContentsOfFile(bundle->pathForResource(NSString::stringWithUTF8String(stem + "@2x"), type)))
            return imageWithCGImage(sharp->CGImage(), 2);
    }
    return imageWithContentsOfFile(bundle->pathForResource(NSString::stringWithUTF8String(stem), type));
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
