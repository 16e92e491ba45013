#include "platform/cg/CGImage.h"

#include <cmath>

struct CGColorSpace {
    CGColorSpaceModel model;
};

namespace {

constexpr CGColorSpace deviceRGB{kCGColorSpaceModelRGB};
constexpr CGColorSpace deviceGray{kCGColorSpaceModelMonochrome};

} // namespace

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return &deviceRGB; }
CGColorSpaceRef CGColorSpaceCreateDeviceGray() { return &deviceGray; }
void CGColorSpaceRelease(CGColorSpaceRef) {}
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) {
    return space ? space->model : kCGColorSpaceModelUnknown;
}

std::size_t CGImageGetWidth(const CGImageRef& image) {
    return image ? static_cast<std::size_t>(image->width()) : 0;
}
std::size_t CGImageGetHeight(const CGImageRef& image) {
    return image ? static_cast<std::size_t>(image->height()) : 0;
}
std::size_t CGImageGetBitsPerComponent(const CGImageRef& image) { return image ? 8 : 0; }
std::size_t CGImageGetBitsPerPixel(const CGImageRef& image) { return image ? 32 : 0; }
std::size_t CGImageGetBytesPerRow(const CGImageRef& image) {
    if (!image) return 0;
    const std::shared_ptr<const kt8::gfx::Bitmap> held = image->pixelsAtHand();
    // A drawing is drawn into rows of its own width.
    return held ? static_cast<std::size_t>(held->stride()) : static_cast<std::size_t>(image->width()) * 4;
}
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& image) {
    return image ? &deviceRGB : nullptr;
}
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& image) {
    return image ? (kCGBitmapByteOrder32Host | kCGImageAlphaPremultipliedFirst) : 0;
}
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& image) {
    return image ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaNone;
}

CGImageRef CGImageRetain(const CGImageRef& image) { return image; }
void CGImageRelease(CGImageRef& image) { image.reset(); }

CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect) {
    if (!image) return nullptr;
    const CGRect whole = CGRectMake(0, 0, CGFloat(image->width()), CGFloat(image->height()));
    const CGRect cut = CGRectIntersection(CGRectIntegral(rect), whole);
    // A NaN side survives the intersection as NaN; the null rectangle has infinite corners.
    if (CGRectIsEmpty(cut) || !std::isfinite(cut.origin.x) || !std::isfinite(cut.origin.y))
        return nullptr;
    // An image's pixels never change, so the part shares them with the whole, as the device does.
    return kt8::gfx::Picture::region(image, int(cut.origin.x), int(cut.origin.y), int(cut.size.width),
                                     int(cut.size.height));
}
