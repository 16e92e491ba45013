#pragma once
// Colours as callers give them (straight alpha, components 0..1) and as pixels are read back
// (straight alpha, 8 bits per component).
#include <cstdint>

namespace kt8::gfx {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
};

struct RGBA8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend bool operator==(const RGBA8&, const RGBA8&) = default;
};

}  // namespace kt8::gfx
