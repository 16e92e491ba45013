/*
 * Builds test pictures from a colour rule and turns them into images, JPEG bytes or rearranged
 * bitmaps. The EXIF step splices a segment into an already encoded JPEG, so encodeJPEG runs first
 * and its output is passed on. The layout and code lookups index nine-entry tables directly by
 * EXIF value, with slot 0 as filler and no range check, so callers must pass 1 to 8. A bitmap or
 * JPEG that cannot be made throws, which ends the test instead of letting it go on with bad input.
 */
#include "tests/cg/picture_fixtures.h"

#include <stdexcept>
#include <turbojpeg.h>

namespace pictures_test {

Bitmap makeBitmap(int width, int height, const std::function<RGBA8(int x, int y)>& colour) {
    auto bitmap = Bitmap::create(width, height);
    if (!bitmap) throw std::runtime_error("test bitmap refused");
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap->setPixel(x, y, colour(x, y));
    return std::move(*bitmap);
}

kt8::gfx::PictureRef share(Bitmap bitmap) { return kt8::gfx::Picture::holding(std::move(bitmap)); }

// The casts wrap modulo 256: x = 15 gives red 258, stored as 2. As 17 and 29 are odd, red differs
// between any 256 neighbouring columns and green between any 256 rows, so colours are unique up to
// 256 x 256.
RGBA8 uniqueColour(int x, int y) {
    return {static_cast<std::uint8_t>(17 * x + 3), static_cast<std::uint8_t>(29 * y + 5),
            static_cast<std::uint8_t>(x * y + 7), 255};
}

std::vector<std::uint8_t> encodeJPEG(const Bitmap& bitmap) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const RGBA8 p = bitmap.pixel(x, y);
            rgba.insert(rgba.end(), {p.r, p.g, p.b, 255});
        }
    tjhandle compressor = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The 0 after the width is the pitch and means tightly packed rows. With out null, TurboJPEG
    // allocates the buffer itself, so it has to be freed with tjFree.
    const int failed = tjCompress2(compressor, rgba.data(), bitmap.width(), 0, bitmap.height(), TJPF_RGBA, &out, &size,
                                   TJSAMP_444, 100, 0);
    // The result is copied before the buffer is freed, and the throw waits until both the buffer
    // and the compressor are released.
    std::vector<std::uint8_t> jpeg(out, out + (failed ? 0 : size));
    tjFree(out);
    tjDestroy(compressor);
    if (failed) throw std::runtime_error("test JPEG not written");
    return jpeg;
}

std::vector<std::uint8_t> withEXIFOrientation(const std::vector<std::uint8_t>& jpeg, int value, ByteOrder order,
                                              std::uint16_t type) {
    const bool intel = order == ByteOrder::Intel;
    std::vector<std::uint8_t> tiff;
    const auto put16 = [&](unsigned v) {
        const auto lo = static_cast<std::uint8_t>(v & 0xFF), hi = static_cast<std::uint8_t>(v >> 8);
        tiff.insert(tiff.end(),
                    intel ? std::initializer_list<std::uint8_t>{lo, hi} : std::initializer_list<std::uint8_t>{hi, lo});
    };
    const auto put32 = [&](unsigned v) {
        if (intel) {
            put16(v & 0xFFFF);
            put16(v >> 16);
        } else {
            put16(v >> 16);
            put16(v & 0xFFFF);
        }
    };
    tiff.insert(tiff.end(),
                intel ? std::initializer_list<std::uint8_t>{'I', 'I'} : std::initializer_list<std::uint8_t>{'M', 'M'});
    put16(42);
    put32(8);       // IFD0 follows the header
    put16(1);       // one entry
    put16(0x0112);  // orientation
    put16(type);
    put32(1);  // one component
    put16(static_cast<unsigned>(value));
    put16(0);  // the rest of the four-byte value field
    put32(0);  // no next IFD

    std::vector<std::uint8_t> app1{'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // The length counts its own two bytes but not the marker: 6 for the Exif header, 26 of TIFF
    // data and 2 make 34.
    const std::size_t length = app1.size() + 2;
    std::vector<std::uint8_t> out{
        jpeg[0], jpeg[1], 0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)};
    out.insert(out.end(), app1.begin(), app1.end());
    // The start marker is already in out, so copying resumes after its two bytes.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Bitmap storedLayout(const Bitmap& upright, int exifOrientation) {
    const int w = upright.width(), h = upright.height();
    // Values 5 to 8 store the first row along a vertical side of the shown picture.
    const bool rowsVertical = exifOrientation >= 5;
    const int storedWidth = rowsVertical ? h : w, storedHeight = rowsVertical ? w : h;
    // Where the stored first row and first column are shown, per EXIF.
    enum Side { Top, Bottom, Left, Right };
    static constexpr Side firstRow[9] = {Top, Top, Top, Bottom, Bottom, Left, Right, Right, Left};
    static constexpr Side firstColumn[9] = {Left, Left, Right, Right, Left, Top, Top, Bottom, Bottom};
    const Side row = firstRow[exifOrientation], column = firstColumn[exifOrientation];
    // u and v are stored coordinates. For a 2 x 3 upright picture and value 6 the stored bitmap is
    // 3 x 2: its first row is shown on the right and its first column at the top, so stored (0, 0)
    // comes from upright (1, 0), and u then runs down.
    return makeBitmap(storedWidth, storedHeight, [&](int u, int v) {
        int x = 0, y = 0;
        if (rowsVertical) {
            x = row == Left ? v : w - 1 - v;
            y = column == Top ? u : h - 1 - u;
        } else {
            y = row == Top ? v : h - 1 - v;
            x = column == Left ? u : w - 1 - u;
        }
        return upright.pixel(x, y);
    });
}

int orientationCodeForEXIF(int exifOrientation) {
    // EXIF 6 gives 3, UIImageOrientationRight, and 8 gives 2, UIImageOrientationLeft; 4 to 7 are
    // the mirrored codes.
    static constexpr int codes[9] = {0, 0, 4, 1, 5, 6, 3, 7, 2};
    return codes[exifOrientation];
}

}  // namespace pictures_test
