#pragma once
// How big a frame may be: both sides apply the same rule, the app before it writes a frame into
// the shared buffer, the device before it reads one out.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kt8::wire {

// No screen is wider or taller than this many pixels.
inline constexpr std::uint32_t kMaxFrameSide = 16384;

// A screen's size in pixels, held upright.
struct ScreenPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Whether `width` by `height` pixels fit on `screen` held upright or on its side. The device takes
// no frame buffer and no frame larger than its screen: it has nowhere to show more, and an app's
// claim of more would cost the device memory for pixels nobody sees.
bool fitsScreen(std::uint32_t width, std::uint32_t height, ScreenPixels screen);

// The bytes a frame of `width` by `height` pixels at `stride` bytes a row takes, when it is sane
// (four bytes a pixel, rows whole and aligned) and fits in `capacity` bytes.
std::optional<std::size_t> frameBytes(std::uint32_t width, std::uint32_t height, std::uint32_t stride,
                                      std::size_t capacity);

}  // namespace kt8::wire
