#pragma once
// JPEGs of any size a header allows (108 and 200 megapixels, as cameras take), written by
// libjpeg a row at a time from two distinct rows, so that neither the writer nor the test ever
// holds the whole picture. The picture as shown is in three plain parts whose colours survive
// any scale: the top half red on the left and green on the right, the bottom half blue. Stored
// under any EXIF orientation, each stored row is still one of two, as the halves stay halves.
#include <cstdint>
#include <vector>

#include "platform/graphics/color.h"

namespace kt8::gfx::testing {

inline constexpr RGBA8 kLargeTopLeft{220, 30, 30, 255};
inline constexpr RGBA8 kLargeTopRight{30, 200, 40, 255};
inline constexpr RGBA8 kLargeBottom{30, 40, 210, 255};

struct LargeJPEG {
    // The size as shown; both even.
    int width;
    int height;
    // 1..8: the file stores the picture turned so that the tag shows it as described.
    int exifOrientation = 1;
    enum class Scans {
        One,
        // libjpeg's usual progressive script: ten scans, refining as they go.
        Progressive,
        // A progressive scan for every coefficient of every colour channel: 190.
        EachCoefficient,
    };
    Scans scans = Scans::One;
    // Arithmetic coding rather than Huffman's: a plain picture then costs almost no bytes.
    bool arithmetic = false;
    // Of one colour throughout, the top left's.
    bool plain = false;
};

std::vector<std::uint8_t> writeLargeJPEG(const LargeJPEG& picture);

// The colour of the shown picture at (x, y), in units of its width and height.
RGBA8 largeJPEGColourAt(double x, double y);
// Where a stored pixel shows under an EXIF orientation, each in units of its own picture.
struct UnitPoint {
    double x;
    double y;
};
UnitPoint shownFromStored(int exifOrientation, UnitPoint stored);

}  // namespace kt8::gfx::testing
