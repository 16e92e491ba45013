#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <new>
#include <turbojpeg.h>

#include "platform/graphics/jpeg_codec.h"

namespace kt8::gfx {

namespace {

struct CompressorRelease {
    void operator()(void* handle) const { tjDestroy(handle); }
};

struct BufferRelease {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

constexpr TJPF workingPixelFormat() { return std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB; }

// APP1: "Exif\0\0", then a big-endian TIFF header pointing at IFD0, which holds one SHORT entry
// (tag 0x0112, orientation) and no further IFD.
std::array<std::uint8_t, 36> exifSegment(int orientation) {
    return {0xFF, 0xE1,
            0x00, 0x22,  // marker, length 34 (itself included)
            'E',  'x',
            'i',  'f',
            0x00, 0x00,  // identifier
            'M',  'M',
            0x00, 0x2A,
            0x00, 0x00,
            0x00, 0x08,  // TIFF header, IFD0 at offset 8
            0x00, 0x01,  // one entry
            0x01, 0x12,
            0x00, 0x03,
            0x00, 0x00,
            0x00, 0x01,  // orientation, SHORT, count 1
            0x00, static_cast<std::uint8_t>(orientation),
            0x00, 0x00,  // value, left-justified
            0x00, 0x00,
            0x00, 0x00};  // no next IFD
}

}  // namespace

std::vector<std::uint8_t> encodeJPEG(const Bitmap& bitmap, int quality, int exifOrientation) {
    if (bitmap.width() == 0 || bitmap.height() == 0) {
        return {};
    }
    const std::unique_ptr<void, CompressorRelease> compressor(tjInitCompress());
    if (!compressor) {
        return {};
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int failed =
        tjCompress2(compressor.get(), bitmap.data(), bitmap.width(), bitmap.stride(), bitmap.height(),
                    workingPixelFormat(), &out, &size, TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT);
    const std::unique_ptr<unsigned char, BufferRelease> owned(out);
    if (failed != 0 || size < 2) {
        return {};
    }
    const auto exif = exifSegment(std::clamp(exifOrientation, 1, 8));
    try {
        std::vector<std::uint8_t> jpeg;
        jpeg.reserve(size + exif.size());
        jpeg.insert(jpeg.end(), out, out + 2);  // start of image
        jpeg.insert(jpeg.end(), exif.begin(), exif.end());
        jpeg.insert(jpeg.end(), out + 2, out + size);
        return jpeg;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace kt8::gfx
