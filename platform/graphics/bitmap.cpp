/*
 * Bitmaps are made here over memory they own, memory someone else owns, or part of another bitmap,
 * and all three end in the same private constructor. Sizes are checked before any memory is asked
 * for or any pointer is used, which lets the later arithmetic and the narrowing to int go
 * unchecked. From then on pixels are reached by row through the stride, never by assuming that
 * rows touch, since a view or region can have padding between them.
 */
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/graphics/premultiply.h"

namespace kt8::gfx {

namespace {

constexpr int bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::ARGB32Premultiplied: return 4;
    }
    return 4;
}

// Callers must have passed sizeIsAllowed first, as nothing is checked here.
std::size_t wordsFor(std::int64_t width, std::int64_t height, PixelFormat format) {
    // Within the limits neither the stride nor the byte count can overflow: at most
    // 32767 * 4 bytes per row and 400 MB in all.
    return static_cast<std::size_t>(width * bytesPerPixel(format) / 4) * static_cast<std::size_t>(height);
}

}  // namespace

bool Bitmap::sizeIsAllowed(std::int64_t width, std::int64_t height) {
    // The sides are tested before the product is formed, so huge values cannot overflow it. Both
    // limits matter: 20000 x 6000 has allowed sides but is refused for its 120 million pixels.
    return width > 0 && height > 0 && width <= BitmapLimits::maxSide && height <= BitmapLimits::maxSide &&
           width * height <= BitmapLimits::maxPixels;
}

std::optional<Bitmap> Bitmap::create(std::int64_t width, std::int64_t height, PixelFormat format) {
    if (!sizeIsAllowed(width, height)) {
        return std::nullopt;
    }
    Words store = allocateWords(wordsFor(width, height, format), true);
    if (!store) {
        return std::nullopt;
    }
    return Bitmap(static_cast<int>(width), static_cast<int>(height), static_cast<int>(width) * bytesPerPixel(format),
                  format, std::move(store));
}

std::optional<Bitmap> Bitmap::createFilled(std::int64_t width, std::int64_t height,
                                           const std::function<bool(Bitmap&)>& fill) {
    constexpr PixelFormat format = PixelFormat::ARGB32Premultiplied;
    if (!sizeIsAllowed(width, height)) {
        return std::nullopt;
    }
    const std::size_t words = wordsFor(width, height, format);
    Words store = allocateWords(words, true, Pages::asFilled);
    if (!store) {
        return std::nullopt;
    }
    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height), static_cast<int>(width) * bytesPerPixel(format),
                  format, std::move(store));
    // The callback's answer is carried out through this flag; when it stays false the bitmap and
    // its memory are dropped on return.
    bool filled = false;
    fillWithPagesAhead(bitmap.data(), words * 4, [&] { filled = fill(bitmap); });
    return filled ? std::optional<Bitmap>(std::move(bitmap)) : std::nullopt;
}

std::optional<Bitmap> Bitmap::over(std::uint8_t* pixels, std::int64_t width, std::int64_t height, std::int64_t stride) {
    constexpr PixelFormat format = PixelFormat::ARGB32Premultiplied;
    // The size test comes before `width` is multiplied. For a width of 10 a stride of 40 or 44
    // passes, while 36 is too short and 42 is not whole words; a negative stride fails as too
    // short.
    if (!pixels || !sizeIsAllowed(width, height) || stride < width * bytesPerPixel(format) || stride % 4 != 0 ||
        stride > BitmapLimits::maxSide * bytesPerPixel(format) || reinterpret_cast<std::uintptr_t>(pixels) % 4 != 0) {
        return std::nullopt;
    }
    return Bitmap(static_cast<int>(width), static_cast<int>(height), static_cast<int>(stride), format,
                  viewWords(reinterpret_cast<std::uint32_t*>(pixels)));
}

Bitmap::Bitmap(int width, int height, int stride, PixelFormat format, Words words)
    : width_(width), height_(height), stride_(stride), format_(format), words_(std::move(words)) {}

// The source is left with zero sizes, so contains() refuses every point in it and its pixels are
// no longer reached through pixel() or setPixel().
Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)), format_(other.format_), words_(std::move(other.words_)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    format_ = other.format_;
    words_ = std::move(other.words_);
    return *this;
}

// The copy keeps the stride, so a copied region takes as much memory per row as the bitmap it came
// from. With no empty result to return, failure to get memory throws.
Bitmap Bitmap::copy() const {
    const auto words = static_cast<std::size_t>(stride_ / 4) * static_cast<std::size_t>(height_);
    Words copied = allocateWords(words, false);
    if (!copied) {
        throw std::bad_alloc();
    }
    // Row by row: a shared region's last row is followed by no padding of its own.
    Bitmap result(width_, height_, stride_, format_, std::move(copied));
    for (int y = 0; y < height_; ++y) {
        std::copy_n(argbRow(y), static_cast<std::size_t>(width_), result.argbRow(y));
    }
    return result;
}

std::shared_ptr<const Bitmap> Bitmap::sharedRegion(const std::shared_ptr<const Bitmap>& whole, int x, int y, int width,
                                                   int height) {
    // Subtracting on the right avoids the overflow that `x + width` could have. In a bitmap 100
    // wide, a region 30 wide may start at 70 at most; one wider than the whole makes the right
    // side negative and is refused.
    if (!whole || width <= 0 || height <= 0 || x < 0 || y < 0 || x > whole->width_ - width ||
        y > whole->height_ - height) {
        return nullptr;
    }
    // The cast only fits the word type of the buffer; the result is handed out as a const Bitmap,
    // so the shared pixels stay read-only through it.
    auto* first = const_cast<std::uint32_t*>(whole->argbRow(y)) + x;
    return std::make_shared<const Bitmap>(
        Bitmap(width, height, whole->stride_, whole->format_, borrowWords(first, whole)));
}

std::uint8_t* Bitmap::data() { return reinterpret_cast<std::uint8_t*>(words_.get()); }

const std::uint8_t* Bitmap::data() const { return reinterpret_cast<const std::uint8_t*>(words_.get()); }

// The stride is in bytes and the pointer in words, hence the division by 4. `y` is not checked and
// must be a row of the bitmap.
std::uint32_t* Bitmap::argbRow(int y) {
    return words_.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_ / 4);
}

const std::uint32_t* Bitmap::argbRow(int y) const {
    return words_.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_ / 4);
}

bool Bitmap::contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

RGBA8 Bitmap::pixel(int x, int y) const { return contains(x, y) ? straightRGBA(argbRow(y)[x]) : RGBA8{}; }

void Bitmap::setPixel(int x, int y, RGBA8 color) {
    if (contains(x, y)) {
        argbRow(y)[x] = premultipliedARGB(color);
    }
}

// Strides and padding are left out, so a shared region equals its own copy or a tightly packed
// bitmap with the same pixels. Two bitmaps of zero size and the same format are equal without any
// memory being read.
bool operator==(const Bitmap& lhs, const Bitmap& rhs) {
    if (lhs.width_ != rhs.width_ || lhs.height_ != rhs.height_ || lhs.format_ != rhs.format_) {
        return false;
    }
    const auto rowBytes = static_cast<std::size_t>(lhs.width_ * bytesPerPixel(lhs.format_));
    for (int y = 0; y < lhs.height_; ++y) {
        if (std::memcmp(lhs.argbRow(y), rhs.argbRow(y), rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace kt8::gfx
