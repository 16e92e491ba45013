#pragma once
// Pictures: a shared bitmap, its pixels per point and its orientation code.
#include <memory>

#include "platform/cg/CGGeometry.h"
#include "platform/cg/CGImage.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"

enum UIImageOrientation : NSInteger {
    UIImageOrientationUp,
    UIImageOrientationDown,
    UIImageOrientationLeft,
    UIImageOrientationRight,
    UIImageOrientationUpMirrored,
    UIImageOrientationDownMirrored,
    UIImageOrientationLeftMirrored,
    UIImageOrientationRightMirrored,
};

class UIImage : public NSObject {
    KT8_OBJC_CLASS(UIImage)
public:
    // PNG or JPEG, told apart by content; a JPEG's EXIF orientation becomes the picture's
    // orientation code. Nothing for a missing, undecodable or oversized file.
    static UIImage* imageWithContentsOfFile(const NSString* path);  // autoreleased
    // The platform's own: the same, decoded only as large as `shorterSideAtLeast` pixels on the
    // shorter side call for, as far as the picture's decoder can shrink it cheaply (a JPEG by
    // halves to an eighth); the album's thumbnails need far fewer pixels than a photo has.
    static UIImage* imageWithContentsOfFile(const NSString* path, int shorterSideAtLeast);  // autoreleased
    // The same for bytes in memory.
    static UIImage* imageWithData(const NSData* data);  // autoreleased
    // A picture of the app's bundle by file name, with or without its extension (".png" when
    // absent); on a screen of scale 2 the "@2x" file is preferred. Nothing when missing.
    static UIImage* imageNamed(const NSString* name);
    static UIImage* imageWithCGImage(CGImageRef image, CGFloat scale = 1,
                                     UIImageOrientation orientation = UIImageOrientationUp);

    // In points, with the orientation applied: the left and right codes swap width and height.
    CGSize size() const;
    CGFloat scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    CGImageRef CGImage() const { return bitmap_; }

private:
    CGImageRef bitmap_;
    CGFloat scale_ = 1;
    UIImageOrientation orientation_ = UIImageOrientationUp;
};

// An RGBA PNG of the picture's stored bitmap (its orientation is not applied); nothing for
// no picture. It is packed when its bytes are wanted, as it is written to a file.
NSData* UIImagePNGRepresentation(const UIImage* image);  // autoreleased
