/*
 * Judges a frame's claimed size by arithmetic alone, against a screen and against a buffer's
 * capacity.
 */
#include "platform/wire/FrameSize.h"

namespace kt8::wire {

bool fitsScreen(std::uint32_t width, std::uint32_t height, ScreenPixels screen) {
    return (width <= screen.width && height <= screen.height) || (width <= screen.height && height <= screen.width);
}

std::optional<std::size_t> frameBytes(std::uint32_t width, std::uint32_t height, std::uint32_t stride,
                                      std::size_t capacity) {
    if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide) return std::nullopt;
    if (stride < width * 4 || stride % 4 != 0) return std::nullopt;
    // Multiplied as size_t because stride has no upper limit here: a stride of 2^31 with two rows
    // would wrap to 0 in 32 bits.
    const std::size_t bytes = std::size_t{stride} * height;
    if (bytes > capacity) return std::nullopt;
    return bytes;
}

}  // namespace kt8::wire
