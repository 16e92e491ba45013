/*
 * Redraws a photo upright by building one transform from its orientation code, first the turn and
 * then the mirroring, and drawing the stored bitmap through it into a new canvas.
 */
#include <numbers>

#include "app/IMageSelecetViewController.h"
#include "platform/cg/CGContext.h"
#include "platform/uikit/UIImage.h"

// The crop view works on the stored bitmap, so a photo stored turned or mirrored is redrawn
// the way it is shown before anything else sees it.
UIImage* IMageSelecetViewController::fixOrientation(UIImage* image) {
    // An upright photo comes back as the same object, without a copy, and null comes back as null.
    if (!image || image->imageOrientation() == UIImageOrientationUp) return image;

    constexpr CGFloat pi = std::numbers::pi_v<CGFloat>;
    // This is the size as shown. For the left and right orientations the stored bitmap has the two
    // sides swapped.
    const CGSize size = image->size();
    CGAffineTransform transform = CGAffineTransformIdentity;

    switch (image->imageOrientation()) {
    case UIImageOrientationDown:
    case UIImageOrientationDownMirrored:
        // Turning about the origin swings the picture off the canvas, and the shift brings it
        // back.
        transform = CGAffineTransformTranslate(transform, size.width, size.height);
        transform = CGAffineTransformRotate(transform, pi);
        break;
    case UIImageOrientationLeft:
    case UIImageOrientationLeftMirrored:
        transform = CGAffineTransformTranslate(transform, size.width, 0);
        transform = CGAffineTransformRotate(transform, pi / 2);
        break;
    case UIImageOrientationRight:
    case UIImageOrientationRightMirrored:
        // For a photo shown at 300 by 400 and stored at 400 by 300, the stored corner (400, 0)
        // turns to (0, -400) and is shifted to (0, 0).
        transform = CGAffineTransformTranslate(transform, 0, size.height);
        transform = CGAffineTransformRotate(transform, -pi / 2);
        break;
    default: break;
    }

    // Each Translate or Scale call acts before what the transform already holds, so the mirroring
    // happens in the stored bitmap's own axes, ahead of the turn.
    switch (image->imageOrientation()) {
    case UIImageOrientationUpMirrored:
    case UIImageOrientationDownMirrored:
        transform = CGAffineTransformTranslate(transform, size.width, 0);
        transform = CGAffineTransformScale(transform, -1, 1);
        break;
    case UIImageOrientationLeftMirrored:
    case UIImageOrientationRightMirrored:
        // The stored width is the shown height here, so x becomes size.height - x.
        transform = CGAffineTransformTranslate(transform, size.height, 0);
        transform = CGAffineTransformScale(transform, -1, 1);
        break;
    default: break;
    }

    const CGImageRef stored = image->CGImage();
    CGContextRef ctx = CGBitmapContextCreate(nullptr, static_cast<std::size_t>(size.width),
                                             static_cast<std::size_t>(size.height), CGImageGetBitsPerComponent(stored),
                                             0, CGImageGetColorSpace(stored), CGImageGetBitmapInfo(stored));
    CGContextConcatCTM(ctx, transform);
    switch (image->imageOrientation()) {
    case UIImageOrientationLeft:
    case UIImageOrientationLeftMirrored:
    case UIImageOrientationRight:
    case UIImageOrientationRightMirrored:
        // The sides are swapped because the rectangle is given in stored axes, before the
        // transform turns it.
        CGContextDrawImage(ctx, CGRectMake(0, 0, size.height, size.width), stored);
        break;
    default: CGContextDrawImage(ctx, CGRectMake(0, 0, size.width, size.height), stored); break;
    }

    CGImageRef cgimg = CGBitmapContextCreateImage(ctx);
    UIImage* img = UIImage::imageWithCGImage(cgimg);
    CGContextRelease(ctx);
    CGImageRelease(cgimg);
    return img;
}
