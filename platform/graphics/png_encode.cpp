#include <algorithm>
#include <array>
#include <cstring>
#include <libdeflate.h>
#include <new>

#include "platform/graphics/large_buffer.h"
#include "platform/graphics/png_codec.h"
#include "platform/graphics/premultiply.h"

// The container is written here and the pixels go through libdeflate in one call: zlib's
// streaming deflate at its default level took seconds for a photo-sized crop, which is what a
// person waits for after tapping Save. Rows use the cheap "up" filter (the first row "sub"),
// which suits photos nearly as well as choosing per row and costs one subtraction a byte.

namespace kt8::gfx {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kFilterSub = 1;
constexpr std::uint8_t kFilterUp = 2;
// Length, type and CRC around every chunk's data.
constexpr std::size_t kChunkOverhead = 12;

// zlib's 0..9 scale onto libdeflate's: everything up to zlib's default gets the fastest
// setting, which already packs photos within a few percent of zlib's default; the top levels
// buy density with time.
int deflateLevelFor(int zlibLevel) {
    constexpr std::array<int, 10> levels{0, 1, 1, 1, 1, 1, 1, 6, 9, 12};
    return levels[static_cast<std::size_t>(std::clamp(zlibLevel, 0, 9))];
}

void putBigEndian32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// Writes the chunk whose data (already in place) follows its 8-byte head at `at`; answers the
// position after it.
std::uint8_t* finishChunk(std::uint8_t* at, const char (&type)[5], std::size_t length) {
    putBigEndian32(at, static_cast<std::uint32_t>(length));
    std::memcpy(at + 4, type, 4);
    const std::uint32_t crc = libdeflate_crc32(0, at + 4, length + 4);
    putBigEndian32(at + 8 + length, crc);
    return at + kChunkOverhead + length;
}

void straightenRow(const std::uint32_t* argb, int width, std::uint8_t* rgba) {
    for (int x = 0; x < width; ++x, rgba += 4) {
        const std::uint32_t p = argb[x];
        // Photos are opaque almost everywhere; only the corners of a turned crop are not.
        if ((p >> 24) == 0xFF) {
            rgba[0] = static_cast<std::uint8_t>(p >> 16);
            rgba[1] = static_cast<std::uint8_t>(p >> 8);
            rgba[2] = static_cast<std::uint8_t>(p);
            rgba[3] = 0xFF;
        } else {
            const RGBA8 c = straightRGBA(p);
            rgba[0] = c.r;
            rgba[1] = c.g;
            rgba[2] = c.b;
            rgba[3] = c.a;
        }
    }
}

// Every row as a filter byte followed by its filtered straight RGBA bytes.
void filterRows(const Bitmap& bitmap, std::uint8_t* out, std::uint8_t* previous, std::uint8_t* current) {
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width()) * 4;
    for (int y = 0; y < bitmap.height(); ++y) {
        straightenRow(bitmap.argbRow(y), bitmap.width(), current);
        if (y == 0) {
            *out++ = kFilterSub;
            std::memcpy(out, current, 4);
            for (std::size_t i = 4; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(current[i] - current[i - 4]);
        } else {
            *out++ = kFilterUp;
            for (std::size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(current[i] - previous[i]);
        }
        out += rowBytes;
        std::swap(previous, current);
    }
}

struct CompressorRelease {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

} // namespace

std::vector<std::uint8_t> encodePNG(const Bitmap& bitmap, int compressionLevel) {
    if (bitmap.width() == 0 || bitmap.height() == 0) {
        return {};
    }
    const std::unique_ptr<libdeflate_compressor, CompressorRelease> compressor(
        libdeflate_alloc_compressor(deflateLevelFor(compressionLevel)));
    if (!compressor) {
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width()) * 4;
    const std::size_t rawBytes = (rowBytes + 1) * static_cast<std::size_t>(bitmap.height());
    // A bitmap holds at most 400 MB, so the compressed stream always fits one IDAT chunk
    // (whose length is limited to 2^31 - 1).
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawBytes);
    const std::size_t headBytes = kSignature.size() + kChunkOverhead + 13 + 8;
    const LargeBuffer<std::uint8_t> raw = allocateBytes(rawBytes, false);
    const LargeBuffer<std::uint8_t> rows = allocateBytes(2 * rowBytes, false);
    const LargeBuffer<std::uint8_t> file = allocateBytes(headBytes + bound + 4 + kChunkOverhead, false);
    if (!raw || !rows || !file) {
        return {};
    }
    filterRows(bitmap, raw.get(), rows.get(), rows.get() + rowBytes);

    std::uint8_t* at = std::copy(kSignature.begin(), kSignature.end(), file.get());
    std::uint8_t* ihdr = at + 8;
    putBigEndian32(ihdr, static_cast<std::uint32_t>(bitmap.width()));
    putBigEndian32(ihdr + 4, static_cast<std::uint32_t>(bitmap.height()));
    // 8 bits, colour type 6 (RGBA), deflate, adaptive filtering, not interlaced.
    const std::array<std::uint8_t, 5> format{8, 6, 0, 0, 0};
    std::copy(format.begin(), format.end(), ihdr + 8);
    at = finishChunk(at, "IHDR", 13);

    const std::size_t packed = libdeflate_zlib_compress(compressor.get(), raw.get(), rawBytes, at + 8, bound);
    if (packed == 0) {
        return {};
    }
    at = finishChunk(at, "IDAT", packed);
    at = finishChunk(at, "IEND", 0);
    // The caller's bytes live on the heap; they are a fraction of the pixels, so one copy of
    // them costs far less than compressing into a vector sized (and zeroed) for the worst case.
    try {
        return std::vector<std::uint8_t>(file.get(), at);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace kt8::gfx
