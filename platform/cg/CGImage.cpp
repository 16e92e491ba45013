/*
 * Makes images from caller-supplied bytes and answers questions about them. CGImageCreate has the
 * bitmap flags turned into a SourceLayout, checks the sizes against the provider, then converts
 * each pixel into a new bitmap that a picture takes over. The provider's bytes therefore matter
 * only until that call returns. Colour spaces are two static constants told apart by their model,
 * and most format queries give fixed answers because images share one working format.
 */
#include "platform/cg/CGImage.h"

#include <cmath>
#include <optional>
#include <utility>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/premultiply.h"

struct CGColorSpace {
    CGColorSpaceModel model;
};

namespace {

// Static storage keeps the pointers handed out valid without any counting.
constexpr CGColorSpace deviceRGB{kCGColorSpaceModelRGB};
constexpr CGColorSpace deviceGray{kCGColorSpaceModelMonochrome};

}  // namespace

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return &deviceRGB; }
CGColorSpaceRef CGColorSpaceCreateDeviceGray() { return &deviceGray; }
void CGColorSpaceRelease(CGColorSpaceRef) {}
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) {
    return space ? space->model : kCGColorSpaceModelUnknown;
}

std::size_t CGImageGetWidth(const CGImageRef& image) { return image ? static_cast<std::size_t>(image->width()) : 0; }
std::size_t CGImageGetHeight(const CGImageRef& image) { return image ? static_cast<std::size_t>(image->height()) : 0; }
std::size_t CGImageGetBitsPerComponent(const CGImageRef& image) { return image ? 8 : 0; }
std::size_t CGImageGetBitsPerPixel(const CGImageRef& image) { return image ? 32 : 0; }
std::size_t CGImageGetBytesPerRow(const CGImageRef& image) {
    if (!image) return 0;
    // Holding the shared pointer keeps the bitmap alive while its stride is read.
    const std::shared_ptr<const kt8::gfx::Bitmap> held = image->pixelsAtHand();
    // A drawing is drawn into rows of its own width.
    return held ? static_cast<std::size_t>(held->stride()) : static_cast<std::size_t>(image->width()) * 4;
}
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& image) { return image ? &deviceRGB : nullptr; }
// On a little-endian machine this describes bytes lying in memory as B G R A.
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& image) {
    return image ? (kCGBitmapByteOrder32Host | kCGImageAlphaPremultipliedFirst) : 0;
}
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& image) {
    return image ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaNone;
}

// The bytes are borrowed: nothing here copies or frees them except through the release callback.
struct CGDataProvider {
    void* info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    CGDataProviderReleaseDataCallback release = nullptr;
};

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, std::size_t size,
                                               CGDataProviderReleaseDataCallback release) {
    return new CGDataProvider{info, static_cast<const std::uint8_t*>(data), size, release};
}

// Providers are not counted, so one call ends the provider. The callback runs first because it
// needs the fields that the delete destroys.
void CGDataProviderRelease(CGDataProviderRef provider) {
    if (!provider) return;
    if (provider->release) provider->release(provider->info, provider->data, provider->size);
    delete provider;
}

namespace {

// The working pixel of four bytes as they lie in memory, in the caller's layout.
struct SourceLayout {
    // Where red, green, blue and alpha lie among the four bytes.
    int red = 0, green = 1, blue = 2, alpha = 3;
    bool premultiplied = false;
    bool opaque = false;

    std::uint32_t pixel(const std::uint8_t* bytes) const {
        // A skipped alpha byte may hold anything, so it is replaced and not read.
        const std::uint8_t a = opaque ? 255 : bytes[alpha];
        if (!premultiplied) return kt8::gfx::premultipliedARGB({bytes[red], bytes[green], bytes[blue], a});
        // A colour above its alpha cannot be drawn; it is held to the alpha.
        const auto held = [a](std::uint8_t v) { return std::uint32_t{v > a ? a : v}; };
        // For example, alpha 128 with red 200, green 64 and blue 0 holds red to 128 and packs to
        // 0x80804000.
        return (std::uint32_t{a} << 24) | (held(bytes[red]) << 16) | (held(bytes[green]) << 8) | held(bytes[blue]);
    }
};

// Turns the flags into byte positions once, so the per-pixel work needs no decisions about order;
// answers nothing for flags it cannot express.
std::optional<SourceLayout> sourceLayout(CGBitmapInfo info) {
    // Any bit outside the two masks, such as the one for float components, is refused and not
    // ignored.
    if ((info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask)) != 0) return std::nullopt;
    const CGBitmapInfo order = info & kCGBitmapByteOrderMask;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big && order != kCGBitmapByteOrder32Little)
        return std::nullopt;
    SourceLayout layout;
    bool alphaFirst = false;
    switch (info & kCGBitmapAlphaInfoMask) {
    case kCGImageAlphaLast: break;
    case kCGImageAlphaFirst: alphaFirst = true; break;
    case kCGImageAlphaPremultipliedLast: layout.premultiplied = true; break;
    case kCGImageAlphaPremultipliedFirst: layout.premultiplied = alphaFirst = true; break;
    case kCGImageAlphaNoneSkipLast: layout.opaque = true; break;
    case kCGImageAlphaNoneSkipFirst: layout.opaque = alphaFirst = true; break;
    // No alpha, alpha only and unknown values end here.
    default: return std::nullopt;
    }
    // In big-endian order the bytes lie as the layout is named; little-endian words reverse them.
    int positions[4] = {0, 1, 2, 3};  // alpha-last: R G B A; alpha-first: A R G B
    if (order == kCGBitmapByteOrder32Little) {
        std::swap(positions[0], positions[3]);
        std::swap(positions[1], positions[2]);
    }
    // Colours start after a leading alpha. For alpha-first in little-endian order the positions
    // are 3 2 1 0, so red is at 2, green at 1, blue at 0 and alpha at 3.
    const int first = alphaFirst ? 1 : 0;
    layout.red = positions[first];
    layout.green = positions[first + 1];
    layout.blue = positions[first + 2];
    layout.alpha = positions[alphaFirst ? 0 : 3];
    return layout;
}

}  // namespace

CGImageRef CGImageCreate(std::size_t width, std::size_t height, std::size_t bitsPerComponent, std::size_t bitsPerPixel,
                         std::size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool, CGColorRenderingIntent) {
    const std::optional<SourceLayout> layout = sourceLayout(bitmapInfo);
    // The order matters. Bounding the width first keeps width * 4 from overflowing, and
    // bytesPerRow / 4 >= width keeps the later divisor above zero. The last row needs only its
    // pixels, not its padding: 2 by 3 pixels with 12-byte rows need 2 * 12 + 8 = 32 bytes, and 31
    // are refused.
    if (!layout || !provider || decode || bitsPerComponent != 8 || bitsPerPixel != 32 ||
        CGColorSpaceGetModel(space) != kCGColorSpaceModelRGB || width == 0 || height == 0 ||
        width > std::size_t(kt8::gfx::BitmapLimits::maxSide) || height > std::size_t(kt8::gfx::BitmapLimits::maxSide) ||
        bytesPerRow / 4 < width || !provider->data || provider->size < width * 4 ||
        (provider->size - width * 4) / bytesPerRow < height - 1)
        return nullptr;
    std::optional<kt8::gfx::Bitmap> pixels = kt8::gfx::Bitmap::create(std::int64_t(width), std::int64_t(height));
    if (!pixels) return nullptr;
    for (std::size_t y = 0; y < height; ++y) {
        // Steps by the caller's row length, which skips any padding; reading single bytes means
        // the data needs no alignment.
        const std::uint8_t* row = provider->data + y * bytesPerRow;
        std::uint32_t* out = pixels->argbRow(int(y));
        for (std::size_t x = 0; x < width; ++x) out[x] = layout->pixel(row + 4 * x);
    }
    // Moving the bitmap hands its pixels to the picture without a second copy.
    return kt8::gfx::Picture::holding(std::move(*pixels));
}

CGImageRef CGImageRetain(const CGImageRef& image) { return image; }
void CGImageRelease(CGImageRef& image) { image.reset(); }

CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect) {
    if (!image) return nullptr;
    const CGRect whole = CGRectMake(0, 0, CGFloat(image->width()), CGFloat(image->height()));
    // Rounds outwards before cutting: x from -1.5 to 2.5 becomes -2 to 3, then 0 to 3. The edges
    // are then whole numbers within the image, so the int casts below lose nothing.
    const CGRect cut = CGRectIntersection(CGRectIntegral(rect), whole);
    // A NaN side survives the intersection as NaN; the null rectangle has infinite corners.
    if (CGRectIsEmpty(cut) || !std::isfinite(cut.origin.x) || !std::isfinite(cut.origin.y)) return nullptr;
    // An image's pixels never change, so the part shares them with the whole, as the device does.
    return kt8::gfx::Picture::region(image, int(cut.origin.x), int(cut.origin.y), int(cut.size.width),
                                     int(cut.size.height));
}
