#pragma once
// Pixels in memory. The working format is cairo's ARGB32 so that a canvas can draw straight
// into a bitmap without copying. Sizes come from outside (image headers, saved settings), so
// creation is checked and refuses anything empty, absurd or unaddressable instead of trying.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/color.h"
#include "platform/graphics/large_buffer.h"

namespace kt8::gfx {

enum class PixelFormat {
    // 32 bits per pixel, native-endian 0xAARRGGBB, colour premultiplied by alpha.
    ARGB32Premultiplied,
};

struct BitmapLimits {
    // cairo's own limit for an image surface side.
    static constexpr std::int64_t maxSide = 32767;
    // Keeps the largest bitmap at 400 MB whatever shape it has.
    static constexpr std::int64_t maxPixels = 100'000'000;
};

class Bitmap {
public:
    // Nothing for a size outside the limits or memory that cannot be had; otherwise a bitmap
    // of transparent black.
    static std::optional<Bitmap> create(std::int64_t width, std::int64_t height,
                                        PixelFormat format = PixelFormat::ARGB32Premultiplied);
    // A bitmap that `fill` writes in full, from its first row on, while its memory is being
    // put in place by another core: how decoders make one. Nothing when the size is refused,
    // memory cannot be had or `fill` answers false.
    static std::optional<Bitmap> createFilled(std::int64_t width, std::int64_t height,
                                              const std::function<bool(Bitmap&)>& fill);
    static bool sizeIsAllowed(std::int64_t width, std::int64_t height);
    // A bitmap over `height` rows of `stride` bytes at `pixels`, which someone else owns: drawing
    // into it draws there, and letting it go leaves the memory alone. The memory must outlive the
    // bitmap, and memory that may only be read must only be read through a const bitmap. Nothing
    // unless the size is allowed, `pixels` is word-aligned and rows are whole and word-aligned.
    static std::optional<Bitmap> over(std::uint8_t* pixels, std::int64_t width, std::int64_t height,
                                      std::int64_t stride);

    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap() = default;

    // Copies are explicit: bitmaps are large and a hidden copy is a performance bug.
    Bitmap copy() const;
    // The pixels of a region of `whole`, shared rather than copied: the result keeps `whole`
    // alive and has its row stride. Nothing unless the region is non-empty and wholly inside.
    static std::shared_ptr<const Bitmap> sharedRegion(const std::shared_ptr<const Bitmap>& whole, int x, int y,
                                                      int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Bytes from one row to the next; rows may be padded beyond width * bytes per pixel.
    int stride() const { return stride_; }
    PixelFormat format() const { return format_; }

    std::uint8_t* data();
    const std::uint8_t* data() const;
    std::uint32_t* argbRow(int y);
    const std::uint32_t* argbRow(int y) const;

    // Straight (un-premultiplied) colour of a pixel; transparent black outside the bitmap.
    RGBA8 pixel(int x, int y) const;
    // Stores a straight colour premultiplied; a point outside the bitmap is ignored.
    void setPixel(int x, int y, RGBA8 color);

    friend bool operator==(const Bitmap& lhs, const Bitmap& rhs);

private:
    using Words = LargeBuffer<std::uint32_t>;

    Bitmap(int width, int height, int stride, PixelFormat format, Words words);
    bool contains(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    PixelFormat format_ = PixelFormat::ARGB32Premultiplied;
    // Stored as 32-bit words: every cairo stride is a multiple of four bytes.
    Words words_;
};

}  // namespace kt8::gfx
