#include "platform/uikit/UIGraphics.h"

#include <cmath>
#include <vector>

#include "platform/cg/CGContext+Private.h"
#include "platform/graphics/canvas.h"
#include "platform/uikit/UIGraphics+Private.h"
#include "platform/uikit/UIScreen.h"

namespace {

struct ImageContext {
    CGContextRef context = nullptr;
    CGFloat scale = 1;
    // Set on the entry of a view's drawing, whose context is made when first asked for.
    kt8::gfx::Canvas* canvas = nullptr;
};

// Releases the contexts a thread leaves begun when it ends.
struct ContextStack {
    std::vector<ImageContext> entries;
    ~ContextStack() {
        for (const ImageContext& entry : entries) CGContextRelease(entry.context);
    }
};

ContextStack& contextStack() {
    thread_local ContextStack stack;
    return stack;
}

// A side a rounding error above a whole number (a quarter turn of 100 x 50 gives 50.000004)
// keeps that number instead of gaining a pixel row that nothing could cover.
constexpr double kRoundingNoise = 1.0 / 1024;

double pixelsFor(CGFloat points, CGFloat scale) { return std::ceil(double(points) * double(scale) - kRoundingNoise); }

CGContextRef makeContext(CGSize size, bool opaque, CGFloat scale) {
    const double width = pixelsFor(size.width, scale), height = pixelsFor(size.height, scale);
    // Also refuses NaN and infinities before any conversion.
    if (!(width >= 1 && height >= 1 && width <= 1e9 && height <= 1e9)) return nullptr;
    return kt8::createImageContext(std::size_t(width), std::size_t(height), opaque, double(scale));
}

}  // namespace

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, NO, 1); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, BOOL opaque, CGFloat scale) {
    if (scale == 0) scale = UIScreen::mainScreen()->scale();
    contextStack().entries.push_back({makeContext(size, opaque != NO, scale), scale});
}

CGContextRef UIGraphicsGetCurrentContext() {
    auto& entries = contextStack().entries;
    if (entries.empty()) return nullptr;
    ImageContext& current = entries.back();
    if (current.canvas && !current.context) current.context = kt8::createCanvasContext(*current.canvas);
    return current.context;
}

UIImage* UIGraphicsGetImageFromCurrentImageContext() {
    const auto& entries = contextStack().entries;
    if (entries.empty() || entries.back().canvas) return nullptr;
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(entries.back().context), entries.back().scale);
}

void UIGraphicsEndImageContext() {
    auto& entries = contextStack().entries;
    // A view's drawing ends with the view, never here.
    if (entries.empty() || entries.back().canvas) return;
    CGContextRelease(entries.back().context);
    entries.pop_back();
}

kt8::ViewDrawingContext::ViewDrawingContext(gfx::Canvas& canvas) : canvas_(canvas) {
    canvas_.save();
    contextStack().entries.push_back({nullptr, CGFloat(canvas.deviceScale()), &canvas});
}

kt8::ViewDrawingContext::~ViewDrawingContext() {
    auto& entries = contextStack().entries;
    // Image contexts the view began and never ended go first, then the view's own.
    while (!entries.empty()) {
        const ImageContext entry = entries.back();
        entries.pop_back();
        CGContextRelease(entry.context);
        if (entry.canvas == &canvas_) break;
    }
    canvas_.restore();
}
