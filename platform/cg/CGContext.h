#pragma once
// Bitmap drawing contexts. Each owns its pixels, stored in the working format whatever 8-bit RGB
// layout the caller asked for (the caller never sees the memory, only the images made from it).
//
// Coordinates: a context's device space has its origin at the bitmap's bottom-left corner with
// y up, one unit per pixel, so the bitmap's first row is at the top. A plain bitmap context
// starts with the identity transform (user space = device space, y up); an image context
// begun for drawing UI starts flipped and scaled, so its user space is top-left, y down, in
// points. Drawing an image into a rectangle puts the image's first row along the rectangle's
// top edge (its larger y) in user space: upright in a y-up space, upside down in a y-down one
// unless the caller flips it back.
#include <cstddef>
#include <cstdint>

#include "platform/cg/CGGeometry.h"
#include "platform/cg/CGImage.h"

struct CGContext;
using CGContextRef = CGContext*;

// Nothing (and no allocation) for what a context cannot hold: a side of 0 or beyond the bitmap
// limits, caller-supplied memory, a row shorter than the width, a colour space other than
// device RGB, components other than 8-bit integers, and alpha that is not premultiplied or
// skipped (first or last), in the default or a 32-bit byte order. Skipped alpha makes an
// opaque context: it starts black and its images are opaque.
CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                                   std::size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
CGContextRef CGContextRetain(CGContextRef context);
// Every call below does nothing (or answers nothing) for no context.
void CGContextRelease(CGContextRef context);

std::size_t CGBitmapContextGetWidth(CGContextRef context);
std::size_t CGBitmapContextGetHeight(CGContextRef context);

// The user-to-device transform. Translate, rotate, scale and concat add a step that acts on
// user coordinates before the transform so far.
CGAffineTransform CGContextGetCTM(CGContextRef context);
void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextRotateCTM(CGContextRef context, CGFloat angle);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);

// Source-over, bilinear. An empty or non-finite rectangle, or no image, draws nothing.
void CGContextDrawImage(CGContextRef context, CGRect rect, const CGImageRef& image);

// The context's pixels as they are now. Later drawing does not change the image.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);

// Save and restore keep the transform, the clip and the colours below; a restore with no save
// left does nothing.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
// Clipping and shapes reach pixels only in a context that draws into a view (the current context
// while a view's drawRect runs); a bitmap context leaves its pixels as they are. Colours are
// device RGB with straight alpha, and both start opaque black.
//
// Narrows the clip to `rect`, in user space, until the matching restore.
void CGContextClipToRect(CGContextRef context, CGRect rect);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
// The line is centred on the rectangle's edge.
void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, CGFloat width);

// A path of rounded rectangles, which is all the platform's drawing needs of paths. Corners
// wider or taller than half the rectangle are made half; only round corners are drawn, at the
// smaller of the two sizes.
struct CGPath;
using CGPathRef = const CGPath*;
CGPathRef CGPathCreateWithRoundedRect(CGRect rect, CGFloat cornerWidth, CGFloat cornerHeight,
                                      const CGAffineTransform* transform);
void CGPathRelease(CGPathRef path);
// Adds the path to the context's current path, which the next fill draws and empties.
void CGContextAddPath(CGContextRef context, CGPathRef path);
void CGContextFillPath(CGContextRef context);

// Colours at locations from 0 to 1 along a line; nothing for a space other than device RGB
// (four components a colour), no colours, or locations out of order or outside 0..1. Without
// locations the colours are spread evenly.
struct CGGradient;
using CGGradientRef = CGGradient*;
CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat* components,
                                                  const CGFloat* locations, std::size_t count);
void CGGradientRelease(CGGradientRef gradient);
using CGGradientDrawingOptions = std::uint32_t;
// Fills the clip between the lines through `start` and `end` square to the gradient's axis; the
// options, which would carry the colours on beyond the ends, are not offered yet.
void CGContextDrawLinearGradient(CGContextRef context, CGGradientRef gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options);

namespace kt8 {
// The context behind an image context for UI drawing: `pixelWidth` by `pixelHeight` pixels
// whose user space is top-left, y down, `scale` pixels per unit. Nothing for a refused size.
CGContextRef createImageContext(std::size_t pixelWidth, std::size_t pixelHeight, bool opaque, double scale);
}  // namespace kt8
