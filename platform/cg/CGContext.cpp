#include "platform/cg/CGContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/cg/CGContext+Private.h"
#include "platform/graphics/canvas.h"

#include "platform/graphics/bitmap_region.h"
#include "platform/graphics/picture.h"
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
    // Set on a context that draws into a view: shapes, images and transform steps go to the
    // canvas, which keeps the transform and the clip.
    kt8::gfx::Canvas* canvas = nullptr;
    kt8::gfx::Color fill{};
    kt8::gfx::Color stroke{};
    struct SavedState {
        AffineTransform ctm;
        kt8::gfx::Color fill;
        kt8::gfx::Color stroke;
    };
    // What each save not yet restored keeps; a canvas keeps its own clip.
    std::vector<SavedState> saved{};
    // What the next fill draws.
    std::vector<const CGPath*> path{};
};

struct CGPath {
    kt8::gfx::Rect rect;
    double cornerRadius = 0;
    AffineTransform transform;
};

struct CGGradient {
    std::vector<kt8::gfx::GradientStop> stops;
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
    std::optional<Bitmap> copy =
        drawn ? kt8::gfx::copyRegion(*drawn, 0, 0, drawn->width(), drawn->height()) : std::nullopt;
    if (!copy) return nullptr;
    context->pixels = std::make_shared<Bitmap>(std::move(*copy));
    return context->pixels.get();
}

void prependStep(CGContextRef context, const AffineTransform& step) {
    if (!context) return;
    context->ctm = then(step, context->ctm);
    if (context->canvas) context->canvas->concat(step);
}

std::optional<kt8::gfx::Rect> usableRect(CGRect rect) {
    const CGRect r = CGRectStandardize(rect);
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return std::nullopt;
    return kt8::gfx::Rect{x, y, w, h};
}

kt8::gfx::Color colourOf(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return {double(red), double(green), double(blue), double(alpha)};
}

void releasePath(CGContextRef context) {
    for (const CGPath* path : context->path) CGPathRelease(path);
    context->path.clear();
}

bool isAcceptedLayout(std::size_t bitsPerComponent, CGColorSpaceRef space, CGBitmapInfo info, bool* opaque) {
    if (bitsPerComponent != 8 || CGColorSpaceGetModel(space) != kCGColorSpaceModelRGB ||
        (info & kCGBitmapFloatComponents) != 0)
        return false;
    const CGBitmapInfo order = info & kCGBitmapByteOrderMask;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Little && order != kCGBitmapByteOrder32Big)
        return false;
    switch (info & kCGBitmapAlphaInfoMask) {
    case kCGImageAlphaPremultipliedFirst:
    case kCGImageAlphaPremultipliedLast: *opaque = false; return true;
    case kCGImageAlphaNoneSkipFirst:
    case kCGImageAlphaNoneSkipLast: *opaque = true; return true;
    default: return false;
    }
}

CGContextRef makeContext(std::size_t width, std::size_t height, bool opaque, const AffineTransform& ctm) {
    // Checked before the conversion to the bitmap's signed sizes.
    if (width > std::size_t(kt8::gfx::BitmapLimits::maxSide) || height > std::size_t(kt8::gfx::BitmapLimits::maxSide))
        return nullptr;
    kt8::gfx::PictureRef blank = kt8::gfx::Picture::drawing(nullptr, {}, int(width), int(height), opaque);
    if (!blank) return nullptr;
    return new CGContext{int(width), int(height), std::move(blank), nullptr, ctm, opaque};
}

}  // namespace

CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                                   std::size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
    bool opaque = false;
    if (data != nullptr || !isAcceptedLayout(bitsPerComponent, space, bitmapInfo, &opaque)) return nullptr;
    if (bytesPerRow != 0 && bytesPerRow / 4 < width) return nullptr;
    return makeContext(width, height, opaque, AffineTransform{});
}

CGContextRef kt8::createImageContext(std::size_t pixelWidth, std::size_t pixelHeight, bool opaque, double scale) {
    if (!std::isfinite(scale) || scale <= 0) return nullptr;
    return makeContext(pixelWidth, pixelHeight, opaque, AffineTransform{scale, 0, 0, -scale, 0, double(pixelHeight)});
}

CGContextRef CGContextRetain(CGContextRef context) {
    if (context) ++context->references;
    return context;
}

void CGContextRelease(CGContextRef context) {
    if (!context || --context->references != 0) return;
    // A canvas outlives its context: it gets back the state it had before.
    while (context->canvas && !context->saved.empty()) CGContextRestoreGState(context);
    releasePath(context);
    delete context;
}

std::size_t CGBitmapContextGetWidth(CGContextRef context) { return context ? std::size_t(context->width) : 0; }

std::size_t CGBitmapContextGetHeight(CGContextRef context) { return context ? std::size_t(context->height) : 0; }

CGAffineTransform CGContextGetCTM(CGContextRef context) {
    if (!context) return CGAffineTransformIdentity;
    const AffineTransform& m = context->ctm;
    return CGAffineTransformMake(CGFloat(m.a), CGFloat(m.b), CGFloat(m.c), CGFloat(m.d), CGFloat(m.tx), CGFloat(m.ty));
}

void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform) { prependStep(context, toGfx(transform)); }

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
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return;
    // Image pixels (first row at the top, y down) to user space, first row along the
    // rectangle's larger-y edge; then the CTM; then device space (y up) to the bitmap's rows.
    if (context->canvas) {
        const std::shared_ptr<const Bitmap> pixels = image->pixels();
        if (!pixels) return;
        context->canvas->save();
        context->canvas->concat({1, 0, 0, -1, 0, 2 * y + h});
        context->canvas->drawBitmap(*pixels, {x, y, w, h});
        context->canvas->restore();
        return;
    }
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

CGContextRef kt8::createCanvasContext(gfx::Canvas& canvas) {
    auto* context = new CGContext{0, 0, nullptr, nullptr, AffineTransform{}, false};
    context->canvas = &canvas;
    return context;
}

void CGContextSaveGState(CGContextRef context) {
    if (!context) return;
    context->saved.push_back({context->ctm, context->fill, context->stroke});
    if (context->canvas) context->canvas->save();
}

void CGContextRestoreGState(CGContextRef context) {
    if (!context || context->saved.empty()) return;
    const CGContext::SavedState& state = context->saved.back();
    context->ctm = state.ctm;
    context->fill = state.fill;
    context->stroke = state.stroke;
    context->saved.pop_back();
    if (context->canvas) context->canvas->restore();
}

void CGContextClipToRect(CGContextRef context, CGRect rect) {
    if (!context || !context->canvas) return;
    // An empty or unusable rectangle leaves nothing to draw in.
    context->canvas->clipToRect(usableRect(rect).value_or(kt8::gfx::Rect{}));
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    if (context) context->fill = colourOf(red, green, blue, alpha);
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    if (context) context->stroke = colourOf(red, green, blue, alpha);
}

void CGContextFillRect(CGContextRef context, CGRect rect) {
    if (!context || !context->canvas) return;
    if (const auto r = usableRect(rect)) context->canvas->fillRect(*r, context->fill);
}

void CGContextFillEllipseInRect(CGContextRef context, CGRect rect) {
    if (!context || !context->canvas) return;
    const auto r = usableRect(rect);
    if (!r) return;
    kt8::gfx::Canvas& canvas = *context->canvas;
    if (r->width == r->height) {
        canvas.fillRoundedRect(*r, r->width / 2, context->fill);
        return;
    }
    // A circle stretched to the rectangle.
    const double side = std::min(r->width, r->height);
    canvas.save();
    canvas.concat({r->width / side, 0, 0, r->height / side, r->x, r->y});
    canvas.fillRoundedRect({0, 0, side, side}, side / 2, context->fill);
    canvas.restore();
}

void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, CGFloat width) {
    if (!context || !context->canvas || !(width > 0)) return;
    if (const auto r = usableRect(rect)) context->canvas->strokeRect(*r, double(width), context->stroke);
}

CGPathRef CGPathCreateWithRoundedRect(CGRect rect, CGFloat cornerWidth, CGFloat cornerHeight,
                                      const CGAffineTransform* transform) {
    const auto r = usableRect(rect);
    const double corner = std::min(double(cornerWidth), double(cornerHeight));
    if (!r || !(corner >= 0) || !std::isfinite(corner)) return nullptr;
    return new CGPath{*r, std::min(corner, std::min(r->width, r->height) / 2),
                      transform ? toGfx(*transform) : AffineTransform{}};
}

void CGPathRelease(CGPathRef path) { delete path; }

void CGContextAddPath(CGContextRef context, CGPathRef path) {
    if (context && path) context->path.push_back(new CGPath(*path));
}

void CGContextFillPath(CGContextRef context) {
    if (!context) return;
    if (kt8::gfx::Canvas* canvas = context->canvas) {
        for (const CGPath* path : context->path) {
            canvas->save();
            canvas->concat(path->transform);
            canvas->fillRoundedRect(path->rect, path->cornerRadius, context->fill);
            canvas->restore();
        }
    }
    releasePath(context);
}

CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat* components,
                                                  const CGFloat* locations, std::size_t count) {
    if (CGColorSpaceGetModel(space) != kCGColorSpaceModelRGB || !components || count == 0) return nullptr;
    auto gradient = std::make_unique<CGGradient>();
    for (std::size_t i = 0; i < count; ++i) {
        const double location = locations ? double(locations[i]) : count == 1 ? 0.0 : double(i) / double(count - 1);
        if (!(location >= 0 && location <= 1)) return nullptr;
        if (!gradient->stops.empty() && location < gradient->stops.back().location) return nullptr;
        const CGFloat* c = components + 4 * i;
        gradient->stops.push_back({location, colourOf(c[0], c[1], c[2], c[3])});
    }
    return gradient.release();
}

void CGGradientRelease(CGGradientRef gradient) { delete gradient; }

void CGContextDrawLinearGradient(CGContextRef context, CGGradientRef gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions) {
    if (!context || !context->canvas || !gradient) return;
    const double dx = double(end.x) - double(start.x), dy = double(end.y) - double(start.y);
    const double length = std::hypot(dx, dy);
    if (!std::isfinite(length) || !(length > 0) || !std::isfinite(double(start.x)) || !std::isfinite(double(start.y)))
        return;
    // The canvas grades down its y axis: turn that axis onto start -> end, and fill a band wide
    // enough to cover any clip a screen can have.
    constexpr double kHalfBand = 1 << 16;
    const double ux = dx / length, uy = dy / length;
    kt8::gfx::Canvas& canvas = *context->canvas;
    canvas.save();
    canvas.concat({-uy, ux, ux, uy, double(start.x), double(start.y)});
    canvas.fillVerticalGradient({-kHalfBand, 0, 2 * kHalfBand, length}, gradient->stops);
    canvas.restore();
}
