#include "platform/uikit/UIImage.h"

#include <fcntl.h>

#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/image_decode.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/png_codec.h"
#include "platform/uikit/UIScreen.h"

KT8_OBJC_CLASS_IMPL(UIImage, NSObject)

namespace {

// EXIF numbers the eight layouts by where the stored first row and column are shown; the
// toolkit numbers them by the turn and mirroring that shows the stored pixels.
UIImageOrientation orientationForEXIF(int exifOrientation) {
    switch (exifOrientation) {
    case 2: return UIImageOrientationUpMirrored;
    case 3: return UIImageOrientationDown;
    case 4: return UIImageOrientationDownMirrored;
    case 5: return UIImageOrientationLeftMirrored;
    case 6: return UIImageOrientationRight;
    case 7: return UIImageOrientationRightMirrored;
    case 8: return UIImageOrientationLeft;
    default: return UIImageOrientationUp;
    }
}

UIImage* imageFromDecoded(std::optional<kt8::gfx::DecodedImage> decoded) {
    if (!decoded) return nullptr;
    return UIImage::imageWithCGImage(kt8::gfx::Picture::holding(std::move(decoded->bitmap)), 1,
                                     orientationForEXIF(decoded->exifOrientation));
}

}  // namespace

UIImage* UIImage::imageWithContentsOfFile(const NSString* path) { return imageWithContentsOfFile(path, 0); }

UIImage* UIImage::imageWithContentsOfFile(const NSString* path, int shorterSideAtLeast) {
    if (!path) return nullptr;
    const kt8::Result<kt8::wire::Descriptor> file = kt8::DeviceFiles::current().openForReading(path->string());
    if (!file) return nullptr;
    // A PNG is only opened here: it is decoded when it is first drawn, and then only at the size
    // it is drawn. The picture keeps the very file that was opened.
    if (shorterSideAtLeast == 0) {
        if (auto png = kt8::gfx::PictureFile::adoptPNG(::fcntl(file->get(), F_DUPFD_CLOEXEC, 0)))
            return imageWithCGImage(kt8::gfx::Picture::inFile(std::move(png)));
    }
    return imageFromDecoded(kt8::gfx::decodeImageDescriptor(file->get(), shorterSideAtLeast));
}

UIImage* UIImage::imageWithData(const NSData* data) {
    if (!data) return nullptr;
    return imageFromDecoded(kt8::gfx::decodeImage(data->bytes()));
}

UIImage* UIImage::imageNamed(const NSString* name) {
    if (!name || name->string().empty()) return nullptr;
    const std::filesystem::path file(name->string());
    const std::string stem = std::filesystem::path(file).replace_extension().string();
    const std::string extension = file.has_extension() ? file.extension().string().substr(1) : "png";
    NSBundle* bundle = NSBundle::mainBundle();
    const NSString* type = NSString::stringWithUTF8String(extension);
    if (UIScreen::mainScreen()->scale() >= 2) {
        if (UIImage* sharp =
                imageWithContentsOfFile(bundle->pathForResource(NSString::stringWithUTF8String(stem + "@2x"), type)))
            return imageWithCGImage(sharp->CGImage(), 2);
    }
    return imageWithContentsOfFile(bundle->pathForResource(NSString::stringWithUTF8String(stem), type));
}

UIImage* UIImage::imageWithCGImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation) {
    if (!image || !(scale > 0)) return nullptr;
    Ref<UIImage> picture = adopt(alloc());
    picture->bitmap_ = std::move(image);
    picture->scale_ = scale;
    picture->orientation_ = orientation;
    return std::move(picture).autorelease();
}

CGSize UIImage::size() const {
    const CGFloat w = CGFloat(bitmap_->width()) / scale_, h = CGFloat(bitmap_->height()) / scale_;
    switch (orientation_) {
    case UIImageOrientationLeft:
    case UIImageOrientationRight:
    case UIImageOrientationLeftMirrored:
    case UIImageOrientationRightMirrored: return CGSizeMake(h, w);
    default: return CGSizeMake(w, h);
    }
}

NSData* UIImagePNGRepresentation(const UIImage* image) {
    if (!image || !image->CGImage()) return nullptr;
    // Packed as it is written: a Save streams the picture into its file without ever holding the
    // file, and a picture kept as a drawing is drawn a few rows at a time as it is packed.
    return NSData::dataMadeWhenWanted(
        [picture = image->CGImage()](const kt8::ByteSink& sink) { return kt8::gfx::writePNG(*picture, sink); },
        "it could not be encoded");
}
