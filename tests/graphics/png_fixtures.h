#pragma once
// PNG files made for the tests with libpng's full writer (which, unlike the codec under test,
// can produce every colour type, bit depth, tRNS and interlacing), together with the colours
// each pixel must decode to; and hand-built files whose header says whatever a test needs.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics/color.h"

namespace kt8::gfx::testing {

struct PNGKind {
    std::string name;
    int colorType;  // PNG_COLOR_TYPE_*
    int bitDepth;
    bool transparencyChunk;  // tRNS: a transparent colour, or per-entry palette alpha
    bool interlaced;
};

inline void PrintTo(const PNGKind& kind, std::ostream* out) { *out << kind.name; }

struct PNGFixture {
    std::vector<std::uint8_t> file;
    int width;
    int height;
    std::vector<RGBA8> expected;  // straight colours, row by row
};

PNGFixture makePNG(const PNGKind& kind);

// Signature, IHDR (8-bit RGBA) with the given size and a correct CRC, a small IDAT and IEND.
std::vector<std::uint8_t> pngClaimingSize(std::uint32_t width, std::uint32_t height);

// An 8-bit RGBA PNG of `width` by `height` pixels all of `colour`, written by libpng a row at a
// time: a whole picture of any size a header allows, which packs to about a thousandth of its
// pixels' bytes (8000 by 8000 pixels in a quarter of a megabyte).
std::vector<std::uint8_t> plainPNG(std::uint32_t width, std::uint32_t height, RGBA8 colour);

}  // namespace kt8::gfx::testing
