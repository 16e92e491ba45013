#pragma once
// Bitmap images and their pixel formats. An image's pixels never change once made, so an
// image is a shared, counted reference to a picture: copying the reference is the platform's
// retain, dropping it its release. A picture may be a drawing not yet drawn; its pixels are
// made when they are first wanted. Every image is stored in the working format, 8-bit
// premultiplied ARGB in native-endian 32-bit words, and describes itself that way.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/cg/CGGeometry.h"

namespace kt8::gfx {
class Picture;
}  // namespace kt8::gfx

// The drawing layer's picture, which apps only ever hold, pass and measure.
using CGImageRef = std::shared_ptr<const kt8::gfx::Picture>;

enum CGColorSpaceModel : std::int32_t {
    kCGColorSpaceModelUnknown = -1,
    kCGColorSpaceModelMonochrome = 0,
    kCGColorSpaceModelRGB = 1,
};

struct CGColorSpace;
using CGColorSpaceRef = const CGColorSpace*;

// The device colour spaces are shared for the whole process: creating one hands out the shared
// space, and releasing it has nothing to give up.
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
void CGColorSpaceRelease(CGColorSpaceRef space);
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);

using CGBitmapInfo = std::uint32_t;

enum CGImageAlphaInfo : std::uint32_t {
    kCGImageAlphaNone,
    kCGImageAlphaPremultipliedLast,
    kCGImageAlphaPremultipliedFirst,
    kCGImageAlphaLast,
    kCGImageAlphaFirst,
    kCGImageAlphaNoneSkipLast,
    kCGImageAlphaNoneSkipFirst,
    kCGImageAlphaOnly,
};

inline constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
inline constexpr CGBitmapInfo kCGBitmapFloatComponents = 1u << 8;
inline constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;
inline constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder16Little = 1u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder16Big = 3u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Host =
    std::endian::native == std::endian::little ? kCGBitmapByteOrder32Little : kCGBitmapByteOrder32Big;

// Each answers 0 (or nothing) for no image.
std::size_t CGImageGetWidth(const CGImageRef& image);
std::size_t CGImageGetHeight(const CGImageRef& image);
std::size_t CGImageGetBitsPerComponent(const CGImageRef& image);
std::size_t CGImageGetBitsPerPixel(const CGImageRef& image);
std::size_t CGImageGetBytesPerRow(const CGImageRef& image);
// Not owned by the caller.
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& image);
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& image);
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& image);

// Bytes that an image is made from, read where the caller keeps them; `release`, when given,
// runs with `info` and the bytes as the provider goes.
struct CGDataProvider;
using CGDataProviderRef = CGDataProvider*;
using CGDataProviderReleaseDataCallback = void (*)(void* info, const void* data, std::size_t size);
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, std::size_t size,
                                               CGDataProviderReleaseDataCallback release);
void CGDataProviderRelease(CGDataProviderRef provider);

enum CGColorRenderingIntent : std::int32_t {
    kCGRenderingIntentDefault,
    kCGRenderingIntentAbsoluteColorimetric,
    kCGRenderingIntentRelativeColorimetric,
    kCGRenderingIntentPerceptual,
    kCGRenderingIntentSaturation,
};

// An image of the provider's pixels, copied when it is made, so the provider may go at once.
// Nothing for what the platform's images cannot hold: a side of 0 or beyond the bitmap limits,
// components other than 8-bit integers in 32-bit pixels, a colour space other than device RGB, a
// decode array, alpha only or none, a byte order other than the default or 32-bit ones, or
// fewer bytes than the rows need. Alpha may be straight, premultiplied or skipped.
CGImageRef CGImageCreate(std::size_t width, std::size_t height, std::size_t bitsPerComponent, std::size_t bitsPerPixel,
                         std::size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);

CGImageRef CGImageRetain(const CGImageRef& image);
// Gives up the caller's reference, leaving the handle empty.
void CGImageRelease(CGImageRef& image);

// The pixels inside `rect` (in pixels, y down from the first row) after it is made integral and
// cut to the image, shared with it (or, for an image not yet drawn, the part of its drawing);
// nothing when the cut is empty or there is no image.
CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect);
