#pragma once
// Conversion between straight RGBA8 and the working pixel (cairo's ARGB32: premultiplied,
// native-endian 0xAARRGGBB). Both directions round to nearest, which makes
// premultiplied -> straight -> premultiplied exact for every valid pixel (colour <= alpha):
// an encode/decode round trip of a bitmap gives back the same bits.
#include <cstdint>

#include "platform/graphics/color.h"

namespace kt8::gfx {

inline std::uint32_t premultipliedARGB(RGBA8 c) {
    const auto scale = [a = std::uint32_t{c.a}](std::uint8_t v) { return (v * a + 127) / 255; };
    return (std::uint32_t{c.a} << 24) | (scale(c.r) << 16) | (scale(c.g) << 8) | scale(c.b);
}

inline RGBA8 straightRGBA(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 0) {
        return {};
    }
    // A colour above its alpha cannot come from cairo, but raw writes could produce one: clamp.
    const auto unscale = [a](std::uint32_t v) {
        const std::uint32_t straight = (v * 255 + a / 2) / a;
        return static_cast<std::uint8_t>(straight > 255 ? 255 : straight);
    };
    return {unscale((argb >> 16) & 0xFF), unscale((argb >> 8) & 0xFF), unscale(argb & 0xFF),
            static_cast<std::uint8_t>(a)};
}

}  // namespace kt8::gfx
