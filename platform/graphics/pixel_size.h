#pragma once
// A size in whole pixels as a picture's header gives it: wide enough for any header's claim.
#include <cstdint>

namespace kt8::gfx {

struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

}  // namespace kt8::gfx
