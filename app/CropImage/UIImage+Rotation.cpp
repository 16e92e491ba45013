#include "app/CropImage/UIImage+Rotation.h"

#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIView.h"

namespace {
constexpr double kPi = 3.141592653589793;
}

float DegreesToRadians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * kPi / 180); }

float RadiansToDegrees(float radians) { return static_cast<float>(static_cast<double>(radians * 180) / kPi); }

UIImage* imageRotatedByRadians(UIImage* image, CGFloat radians) {
    return imageRotatedByDegrees(image, RadiansToDegrees(radians));
}

UIImage* imageRotatedByDegrees(UIImage* image, CGFloat degrees) {
    if (!image) return nullptr;
    const CGSize size = image->size();

    // The frame of a view turned about its centre is the box around the turned rectangle.
    UIView* rotatedViewBox = UIView::alloc()->initWithFrame(CGRectMake(0, 0, size.width, size.height));
    rotatedViewBox->setTransform(CGAffineTransformMakeRotation(DegreesToRadians(degrees)));
    const CGSize rotatedSize = rotatedViewBox->frame().size;
    rotatedViewBox->release();

    UIGraphicsBeginImageContext(rotatedSize);
    CGContextRef bitmap = UIGraphicsGetCurrentContext();
    // Turn about the canvas centre; the flip undoes the image context's own, so the picture's
    // first row ends up at its top.
    CGContextTranslateCTM(bitmap, rotatedSize.width / 2, rotatedSize.height / 2);
    CGContextRotateCTM(bitmap, DegreesToRadians(degrees));
    CGContextScaleCTM(bitmap, 1.0f, -1.0f);
    CGContextDrawImage(bitmap, CGRectMake(-size.width / 2, -size.height / 2, size.width, size.height),
                       image->CGImage());
    UIImage* newImage = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return newImage;
}
