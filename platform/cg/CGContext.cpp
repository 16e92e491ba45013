#include "platform/cg/CGContext.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/graphics/bitmap_region.h"
#include "platform/graphics/pixel_turn.h"

using kt8::gfx::AffineTransform;
using kt8::gfx::Bitmap;
using kt8::gfx::then;

struct CGContext {
    int width = 0;
    int height = 0;
    // What the context shows. Its first drawing is only recorded: the usual context draws one
    // image and is made into an image, which then draws only the part of it that is used.
    kt8::gfx::PictureRef content;
    // Pixels drawn here, once a second drawing needs the first one made. Shared with the images
    // made from the context until it draws again.
    std::shared_ptr<Bitmap> pixels;
    // User space to device space (y up from the bottom row), kept in double precision whatever
    // the data model so that whole-pixel maps stay exact.
    AffineTransform ctm;
    bool opaque = false;
    std::uint32_t references = 1;
};

namespace {

AffineTransform toGfx(CGAffineTransform t) {
    return {double(t.a), double(t.b), double(t.c), double(t.d), double(t.tx), double(t.ty)};
}

// The pixels to draw into, copied first from the recorded drawing made or from pixels an image
// still shares; nothing when the memory cannot be had.
Bitmap* drawablePixels(CGContextRef context) {
    if (context->pixels && context->pixels.use_count() == 1) return context->pixels.get();
    const std::shared_ptr<const Bitmap> drawn = context->pixels ? context->pixels : context->content->pixels();
    std::optional<Bitmap> copy = drawn ? kt8::gfx::copyRegion(*drawn, 0, 0, drawn->width(), drawn->height())
                                       : std::nullopt;
    if (!copy) return nullptr;
    context->pixels = std::make_shared<Bitmap>(std::move(*copy));
    return context->pixels.get();
}

void prependStep(CGContextRef context, const AffineTransform& step) {
    if (context) context->ctm = then(step, context->ctm);
}

bool isAcceptedLayout(std::size_t bitsPerComponent, CGColorSpaceRef space, CGBitmapInfo info,
                      bool* opaque) {
    if (bitsPerComponent != 8 || CGColorSpaceGetModel(space) != kCGColorSpaceModelRGB ||
        (info & kCGBitmapFloatComponents) != 0)
        return false;
    const CGBitmapInfo order = info & kCGBitmapByteOrderMask;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Little &&
        order != kCGBitmapByteOrder32Big)
        return false;
    switch (info & kCGBitmapAlphaInfoMask) {
    case kCGImageAlphaPremultipliedFirst:
    case kCGImageAlphaPremultipliedLast:
        *opaque = false;
        return true;
    case kCGImageAlphaNoneSkipFirst:
    case kCGImageAlphaNoneSkipLast:
        *opaque = true;
        return true;
    default:
        return false;
    }
}

CGContextRef makeContext(std::size_t width, std::size_t height, bool opaque,
                         const AffineTransform& ctm) {
    // Checked before the conversion to the bitmap's signed sizes.
    if (width > std::size_t(kt8::gfx::BitmapLimits::maxSide) ||
        height > std::size_t(kt8::gfx::BitmapLimits::maxSide))
        return nullptr;
    kt8::gfx::PictureRef blank = kt8::gfx::Picture::drawing(nullptr, {}, int(width), int(height), opaque);
    if (!blank) return nullptr;
    return new CGContext{int(width), int(height), std::move(blank), nullptr, ctm, opaque};
}

} // namespace

CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height,
                                   std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                   CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
    bool opaque = false;
    if (data != nullptr || !isAcceptedLayout(bitsPerComponent, space, bitmapInfo, &opaque))
        return nullptr;
    if (bytesPerRow != 0 && bytesPerRow / 4 < width) return nullptr;
    return makeContext(width, height, opaque, AffineTransform{});
}

CGContextRef kt8::createImageContext(std::size_t pixelWidth, std::size_t pixelHeight, bool opaque,
                                     double scale) {
    if (!std::isfinite(scale) || scale <= 0) return nullptr;
    return makeContext(pixelWidth, pixelHeight, opaque,
                       AffineTransform{scale, 0, 0, -scale, 0, double(pixelHeight)});
}

CGContextRef CGContextRetain(CGContextRef context) {
    if (context) ++context->references;
    return context;
}

void CGContextRelease(CGContextRef context) {
    if (context && --context->references == 0) delete context;
}

std::size_t CGBitmapContextGetWidth(CGContextRef context) {
    return context ? std::size_t(context->width) : 0;
}

std::size_t CGBitmapContextGetHeight(CGContextRef context) {
    return context ? std::size_t(context->height) : 0;
}

CGAffineTransform CGContextGetCTM(CGContextRef context) {
    if (!context) return CGAffineTransformIdentity;
    const AffineTransform& m = context->ctm;
    return CGAffineTransformMake(CGFloat(m.a), CGFloat(m.b), CGFloat(m.c), CGFloat(m.d),
                                 CGFloat(m.tx), CGFloat(m.ty));
}

void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform) {
    prependStep(context, toGfx(transform));
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty) {
    prependStep(context, {1, 0, 0, 1, double(tx), double(ty)});
}

void CGContextRotateCTM(CGContextRef context, CGFloat angle) {
    const double c = std::cos(double(angle)), s = std::sin(double(angle));
    prependStep(context, {c, s, -s, c, 0, 0});
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy) {
    prependStep(context, {double(sx), 0, 0, double(sy), 0, 0});
}

void CGContextDrawImage(CGContextRef context, CGRect rect, const CGImageRef& image) {
    if (!context || !image) return;
    const CGRect r = CGRectStandardize(rect);
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) ||
        w <= 0 || h <= 0)
        return;
    // Image pixels (first row at the top, y down) to user space, first row along the
    // rectangle's larger-y edge; then the CTM; then device space (y up) to the bitmap's rows.
    const AffineTransform imageToUser{w / image->width(), 0, 0, -h / image->height(), x, y + h};
    const AffineTransform deviceToRows{1, 0, 0, -1, 0, double(context->height)};
    const AffineTransform map = then(then(imageToUser, context->ctm), deviceToRows);
    if (!context->pixels && context->content->isBlank()) {
        context->content = kt8::gfx::Picture::drawing(image, map, context->width, context->height, context->opaque);
        return;
    }
    if (Bitmap* pixels = drawablePixels(context)) image->drawOnto(*pixels, map);
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
    if (!context) return nullptr;
    if (!context->pixels) return context->content;
    // An opaque context's alpha bytes are undefined and unread by its drawing; its images are
    // opaque throughout. Pixels still shared were made opaque for the image sharing them.
    if (context->opaque && context->pixels.use_count() == 1) kt8::gfx::makeOpaque(*context->pixels);
    return kt8::gfx::Picture::holding(context->pixels);
}
