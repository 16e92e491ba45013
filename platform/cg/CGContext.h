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

#include "platform/cg/CGGeometry.h"
#include "platform/cg/CGImage.h"

struct CGContext;
using CGContextRef = CGContext*;

// Nothing (and no allocation) for what a context cannot hold: a side of 0 or beyond the bitmap
// limits, caller-supplied memory, a row shorter than the width, a colour space other than
// device RGB, components other than 8-bit integers, and alpha that is not premultiplied or
// skipped (first or last), in the default or a 32-bit byte order. Skipped alpha makes an
// opaque context: it starts black and its images are opaque.
CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height,
                                   std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                   CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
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

namespace kt8 {
// The context behind an image context for UI drawing: `pixelWidth` by `pixelHeight` pixels
// whose user space is top-left, y down, `scale` pixels per unit. Nothing for a refused size.
CGContextRef createImageContext(std::size_t pixelWidth, std::size_t pixelHeight, bool opaque,
                                double scale);
}  // namespace kt8
