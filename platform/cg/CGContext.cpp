#include "platform/cg/CGContext.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/graphics/bitmap_draw.h"
#include "platform/graphics/bitmap_region.h"

using kt8::gfx::AffineTransform;
using kt8::gfx::Bitmap;

struct CGContext {
    // Shared with the images made from the context until it draws again: making an image of
    // a finished drawing, the usual last step, then copies nothing.
    std::shared_ptr<Bitmap> pixels;
    // User space to device space (y up from the bottom row), kept in double precision whatever
    // the data model so that whole-pixel maps stay exact.
    AffineTransform ctm;
    bool opaque = false;
    std::uint32_t references = 1;
};

namespace {

// The map that applies `first`, then `second`.
AffineTransform then(const AffineTransform& first, const AffineTransform& second) {
    return {first.a * second.a + first.b * second.c,
            first.a * second.b + first.b * second.d,
            first.c * second.a + first.d * second.c,
            first.c * second.b + first.d * second.d,
            first.tx * second.a + first.ty * second.c + second.tx,
            first.tx * second.b + first.ty * second.d + second.ty};
}

AffineTransform toGfx(CGAffineTransform t) {
    return {double(t.a), double(t.b), double(t.c), double(t.d), double(t.tx), double(t.ty)};
}

// The pixels to draw into, copied first when an image still shares them; nothing when the
// copy cannot be had.
Bitmap* drawablePixels(CGContextRef context) {
    if (context->pixels.use_count() > 1) {
        const Bitmap& shared = *context->pixels;
        std::optional<Bitmap> copy = kt8::gfx::copyRegion(shared, 0, 0, shared.width(), shared.height());
        if (!copy) return nullptr;
        context->pixels = std::make_shared<Bitmap>(std::move(*copy));
    }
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
    std::optional<Bitmap> pixels = Bitmap::create(std::int64_t(width), std::int64_t(height));
    if (!pixels) return nullptr;
    return new CGContext{std::make_shared<Bitmap>(std::move(*pixels)), ctm, opaque};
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
    return context ? std::size_t(context->pixels->width()) : 0;
}

std::size_t CGBitmapContextGetHeight(CGContextRef context) {
    return context ? std::size_t(context->pixels->height()) : 0;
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
    const AffineTransform deviceToRows{1, 0, 0, -1, 0, double(context->pixels->height())};
    Bitmap* pixels = drawablePixels(context);
    if (!pixels) return;
    kt8::gfx::drawBitmapMapped(*pixels, *image, then(then(imageToUser, context->ctm), deviceToRows));
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
    if (!context) return nullptr;
    // An opaque context's alpha bytes are undefined and unread by its drawing; its images are
    // opaque throughout. Pixels still shared were made opaque for the image sharing them.
    if (context->opaque && context->pixels.use_count() == 1) {
        Bitmap& pixels = *context->pixels;
        for (int row = 0; row < pixels.height(); ++row) {
            std::uint32_t* words = pixels.argbRow(row);
            for (int column = 0; column < pixels.width(); ++column) words[column] |= 0xFF000000u;
        }
    }
    return context->pixels;
}
