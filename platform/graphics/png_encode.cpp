#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <mutex>
#include <new>
#include <optional>
#include <zlib.h>

#include "platform/graphics/large_buffer.h"
#include "platform/graphics/parallel.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/png_codec.h"
#include "platform/graphics/png_format.h"
#include "platform/graphics/premultiply.h"

// The container is written here; the pixels go through a fast deflate. zlib's streaming deflate
// at its default level took seconds for a photo-sized crop, which is what a person waits for
// after tapping Save. Up to zlib's default level, horizontal stripes of rows are compressed
// on all cores at once by ISA-L, each ending on a byte boundary with its history cut, so the
// pieces join into one zlib stream. Each goes out in an IDAT chunk of its own as soon as it is
// packed, so the file is never held whole. That packs photos within a few percent of
// libdeflate's fastest setting at a fraction of its time. Storing and the top levels go through
// libdeflate in one call. Rows use the cheap "up" filter (the first row "sub"), which suits
// photos nearly as well as choosing per row and costs one subtraction a byte.

namespace kt8::gfx {

namespace {

constexpr std::uint8_t kFilterSub = 1;
constexpr std::uint8_t kFilterUp = 2;
// Filtered bytes per stripe: enough that cutting the history between stripes costs nothing
// to speak of, few enough that the cores share the work evenly.
constexpr std::size_t kStripeBytes = std::size_t{4} << 20;
// Rows are filtered this many bytes at a time, so they are still in cache when compressed.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;
// zlib header: deflate with a 32 KB window, no dictionary, "fastest" (a check multiple of 31).
constexpr std::array<std::uint8_t, 2> kZlibHeader{0x78, 0x01};

bool isFastLevel(int zlibLevel) { return zlibLevel >= 1 && zlibLevel <= 6; }

// zlib's 0 and 7..9 onto libdeflate's scale: storing, and density bought with time.
int libdeflateLevelFor(int zlibLevel) {
    constexpr std::array<int, 10> levels{0, 1, 1, 1, 1, 1, 1, 6, 9, 12};
    return levels[static_cast<std::size_t>(std::clamp(zlibLevel, 0, 9))];
}

// An opaque working pixel's bytes in RGBA order, as a word to store in memory order.
constexpr std::uint32_t opaqueRGBA(std::uint32_t p) {
    if constexpr (std::endian::native == std::endian::little) {
        return (p & 0xFF00FF00) | ((p >> 16) & 0xFF) | ((p & 0xFF) << 16);
    } else {
        return (p << 8) | (p >> 24);
    }
}

// Working pixels to straight RGBA bytes. Photos are opaque almost everywhere (only the corners
// of a turned crop are not), and an opaque pixel only has its red and blue bytes swapped: that
// pass runs over the whole row in vector code, and only a row with translucent pixels is
// visited again for them.
void straightenRow(const std::uint32_t* argb, int width, std::uint8_t* rgba) {
    std::uint32_t allAlpha = 0xFF000000;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = argb[x];
        allAlpha &= p;
        const std::uint32_t bytes = opaqueRGBA(p);
        std::memcpy(rgba + 4 * x, &bytes, 4);
    }
    if (allAlpha == 0xFF000000) return;
    for (int x = 0; x < width; ++x) {
        if ((argb[x] >> 24) == 0xFF) continue;
        const RGBA8 c = straightRGBA(argb[x]);
        std::uint8_t* at = rgba + 4 * x;
        at[0] = c.r;
        at[1] = c.g;
        at[2] = c.b;
        at[3] = c.a;
    }
}

// The "up" filter of a row; the buffers never overlap, which lets the loop be vector code.
void upFilter(const std::uint8_t* __restrict row, const std::uint8_t* __restrict above, std::uint8_t* __restrict out,
              std::size_t bytes) {
    for (std::size_t b = 0; b < bytes; ++b) out[b] = static_cast<std::uint8_t>(row[b] - above[b]);
}

// What is written out: a bitmap, or a picture not yet drawn.
struct Pixels {
    const Bitmap* bitmap = nullptr;
    const Picture* picture = nullptr;
    int width() const { return bitmap ? bitmap->width() : picture->width(); }
    int height() const { return bitmap ? bitmap->height() : picture->height(); }
};

// Rows of the pixels in order, for one worker: read in place from a bitmap, or drawn a chunk
// at a time into a bitmap of the worker's own, where filtering finds them still in cache.
class RowReader {
public:
    explicit RowReader(const Pixels& pixels) : pixels_(pixels) {}

    // Row `y`, good until the next call; nothing when it cannot be drawn.
    const std::uint32_t* row(int y) {
        if (pixels_.bitmap) return pixels_.bitmap->argbRow(y);
        if (!drawn_ || y < top_ || y >= top_ + drawn_->height()) {
            const int rows = std::min<int>(kDrawnRows, pixels_.height() - y);
            if (!drawn_ || drawn_->height() != rows) drawn_ = Bitmap::create(pixels_.width(), rows);
            if (!drawn_) return nullptr;
            if (!pixels_.picture->drawRows(*drawn_, y)) {
                drawn_.reset();
                return nullptr;
            }
            top_ = y;
        }
        return drawn_->argbRow(y - top_);
    }

private:
    // Rows drawn at once: a few hundred kilobytes of pixels, which stay in cache.
    static constexpr int kDrawnRows = 32;
    Pixels pixels_;
    std::optional<Bitmap> drawn_;
    int top_ = 0;
};

// Filters rows one after another, each as a filter byte followed by its filtered straight RGBA
// bytes. Starts anywhere: the row above the first one is read again.
class RowFilter {
public:
    RowFilter(const Pixels& pixels, int firstRow, LargeBuffer<std::uint8_t> rows)
        : reader_(pixels), width_(pixels.width()), rowBytes_(static_cast<std::size_t>(width_) * 4), row_(firstRow),
          rows_(std::move(rows)), previous_(rows_.get()), current_(rows_.get() + rowBytes_) {}
    // Room for two rows of straight bytes, or nothing.
    static LargeBuffer<std::uint8_t> scratchFor(const Pixels& pixels) {
        return allocateBytes(static_cast<std::size_t>(pixels.width()) * 8, false);
    }
    std::size_t filteredRowBytes() const { return rowBytes_ + 1; }

    // False when a row could not be had.
    bool filterRows(int count, std::uint8_t* out) {
        if (row_ > 0 && !started_ && !straighten(row_ - 1, previous_)) return false;
        started_ = true;
        for (int i = 0; i < count; ++i, ++row_, out += rowBytes_) {
            if (!straighten(row_, current_)) return false;
            if (row_ == 0) {
                *out++ = kFilterSub;
                std::memcpy(out, current_, 4);
                for (std::size_t b = 4; b < rowBytes_; ++b)
                    out[b] = static_cast<std::uint8_t>(current_[b] - current_[b - 4]);
            } else {
                *out++ = kFilterUp;
                upFilter(current_, previous_, out, rowBytes_);
            }
            std::swap(previous_, current_);
        }
        return true;
    }

private:
    bool straighten(int y, std::uint8_t* into) {
        const std::uint32_t* argb = reader_.row(y);
        if (argb) straightenRow(argb, width_, into);
        return argb != nullptr;
    }

    RowReader reader_;
    int width_;
    std::size_t rowBytes_;
    int row_;
    bool started_ = false;
    LargeBuffer<std::uint8_t> rows_;
    std::uint8_t* previous_;
    std::uint8_t* current_;
};

// Deflate blocks of a band of rows, and the adler-32 of the bytes they hold.
struct PackedStripe {
    LargeBuffer<std::uint8_t> bytes;
    std::size_t size = 0;
    std::uint32_t adler = 1;
    bool ok = false;
};

// Compresses rows [firstRow, firstRow + rowCount). A stripe that does not end the image ends
// on a byte boundary with no history carried over, so the next stripe's blocks can follow it.
PackedStripe packStripe(const Pixels& pixels, int firstRow, int rowCount, bool endsImage) {
    PackedStripe stripe;
    LargeBuffer<std::uint8_t> scratch = RowFilter::scratchFor(pixels);
    if (!scratch) return stripe;
    RowFilter filter(pixels, firstRow, std::move(scratch));
    const std::size_t rowBytes = filter.filteredRowBytes();
    const int chunkRows = static_cast<int>(std::max<std::size_t>(1, kChunkBytes / rowBytes));
    const std::size_t rawBytes = rowBytes * static_cast<std::size_t>(rowCount);
    // Room for the worst case; pages that are never written are never touched.
    const std::size_t capacity = rawBytes + rawBytes / 8 + (std::size_t{64} << 10);
    const LargeBuffer<std::uint8_t> chunk = allocateBytes(rowBytes * static_cast<std::size_t>(chunkRows), false);
    std::unique_ptr<std::uint8_t[]> levelBuffer(new (std::nothrow) std::uint8_t[ISAL_DEF_LVL2_DEFAULT]);
    stripe.bytes = allocateBytes(capacity, false, Pages::asFilled);
    auto state = std::make_unique<isal_zstream>();
    if (!chunk || !levelBuffer || !stripe.bytes) return stripe;
    isal_deflate_init(state.get());
    // Level 2 packs noisy photos a few percent tighter than level 1 in the same time.
    state->level = 2;
    state->level_buf = levelBuffer.get();
    state->level_buf_size = ISAL_DEF_LVL2_DEFAULT;
    state->next_out = stripe.bytes.get();
    state->avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, UINT32_MAX));

    for (int done = 0; done < rowCount;) {
        const int rows = std::min(chunkRows, rowCount - done);
        if (!filter.filterRows(rows, chunk.get())) return stripe;
        done += rows;
        const std::size_t bytes = rowBytes * static_cast<std::size_t>(rows);
        stripe.adler = libdeflate_adler32(stripe.adler, chunk.get(), bytes);
        const bool last = done == rowCount;
        state->next_in = chunk.get();
        state->avail_in = static_cast<std::uint32_t>(bytes);
        state->end_of_stream = last && endsImage;
        state->flush = last && !endsImage ? FULL_FLUSH : NO_FLUSH;
        if (isal_deflate(state.get()) != COMP_OK || state->avail_in != 0 || state->avail_out == 0) return stripe;
    }
    // With room left over, everything given has been written out.
    stripe.ok = endsImage ? state->internal_state.state == ZSTATE_END : state->internal_state.state == ZSTATE_NEW_HDR;
    stripe.size = state->total_out;
    return stripe;
}

using Bytes = std::vector<std::uint8_t>;

// The file a piece at a time, in order, to a writer that answers false to stop.
class PNGWriter {
public:
    explicit PNGWriter(const PNGSink& sink) : sink_(sink) {}

    bool head(const Pixels& pixels) {
        std::array<std::uint8_t, kIHDRBytes> ihdr{};
        putBigEndian32(ihdr.data(), static_cast<std::uint32_t>(pixels.width()));
        putBigEndian32(ihdr.data() + 4, static_cast<std::uint32_t>(pixels.height()));
        // 8 bits, colour type 6 (RGBA), deflate, adaptive filtering, not interlaced.
        const std::array<std::uint8_t, 5> format{8, 6, 0, 0, 0};
        std::copy(format.begin(), format.end(), ihdr.begin() + 8);
        return sink_(kPNGSignature) && chunk("IHDR", {ihdr});
    }
    // A chunk whose data is the pieces one after another.
    bool chunk(const char (&type)[5], std::initializer_list<std::span<const std::uint8_t>> pieces) {
        std::size_t length = 0;
        for (const auto& piece : pieces) length += piece.size();
        std::array<std::uint8_t, 8> head{};
        putBigEndian32(head.data(), static_cast<std::uint32_t>(length));
        std::memcpy(head.data() + 4, type, 4);
        std::uint32_t crc = libdeflate_crc32(0, head.data() + 4, 4);
        if (!sink_(head)) return false;
        // An empty piece may have no address, and libdeflate takes none for a fresh start.
        for (const auto& piece : pieces) {
            if (piece.empty()) continue;
            crc = libdeflate_crc32(crc, piece.data(), piece.size());
            if (!sink_(piece)) return false;
        }
        std::array<std::uint8_t, 4> tail{};
        putBigEndian32(tail.data(), crc);
        return sink_(tail);
    }
    bool end() { return chunk("IEND", {}); }

private:
    const PNGSink& sink_;
};

// Each stripe goes out as an IDAT chunk of its own as soon as it and those before it are packed,
// so only the stripes being packed are ever held, never the whole file.
bool encodeInStripes(const Pixels& pixels, PNGWriter& out) {
    const std::size_t filteredRowBytes = static_cast<std::size_t>(pixels.width()) * 4 + 1;
    const int rowsPerStripe = static_cast<int>(std::max<std::size_t>(1, kStripeBytes / filteredRowBytes));
    const int stripes = (pixels.height() + rowsPerStripe - 1) / rowsPerStripe;
    const auto firstRowOf = [&](int stripe) { return std::min(pixels.height(), stripe * rowsPerStripe); };
    std::vector<PackedStripe> packed(static_cast<std::size_t>(stripes));
    std::vector<bool> done(packed.size(), false);
    std::atomic<int> next{0};
    std::mutex writing;
    int written = 0;
    bool failed = false;
    std::uint32_t adler = 1;
    // Writes out every packed stripe that is next in line; with `writing` held.
    const auto writeReady = [&] {
        for (; written < stripes && done[std::size_t(written)] && !failed; ++written) {
            PackedStripe& stripe = packed[std::size_t(written)];
            const int rows = firstRowOf(written + 1) - firstRowOf(written);
            const auto length = static_cast<z_off64_t>(filteredRowBytes * static_cast<std::size_t>(rows));
            adler = static_cast<std::uint32_t>(adler32_combine64(adler, stripe.adler, length));
            std::array<std::uint8_t, 4> check{};
            putBigEndian32(check.data(), adler);
            const bool first = written == 0, last = written == stripes - 1;
            failed = !stripe.ok ||
                     !out.chunk("IDAT",
                                {first ? std::span<const std::uint8_t>(kZlibHeader) : std::span<const std::uint8_t>(),
                                 {stripe.bytes.get(), stripe.size},
                                 last ? std::span<const std::uint8_t>(check) : std::span<const std::uint8_t>()});
            stripe = {};
        }
    };
    runInParallel(std::min(stripes, workerCount()), [&](int) {
        for (int stripe = next++; stripe < stripes; stripe = next++) {
            PackedStripe result = packStripe(pixels, firstRowOf(stripe), firstRowOf(stripe + 1) - firstRowOf(stripe),
                                             stripe == stripes - 1);
            const std::lock_guard lock(writing);
            packed[std::size_t(stripe)] = std::move(result);
            done[std::size_t(stripe)] = true;
            writeReady();
            if (failed) return;
        }
    });
    return !failed && written == stripes;
}

struct CompressorRelease {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

bool encodeInOneCall(const Pixels& pixels, int zlibLevel, PNGWriter& out) {
    const std::unique_ptr<libdeflate_compressor, CompressorRelease> compressor(
        libdeflate_alloc_compressor(libdeflateLevelFor(zlibLevel)));
    LargeBuffer<std::uint8_t> scratch = RowFilter::scratchFor(pixels);
    if (!compressor || !scratch) return false;
    RowFilter filter(pixels, 0, std::move(scratch));
    const std::size_t rawBytes = filter.filteredRowBytes() * static_cast<std::size_t>(pixels.height());
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawBytes);
    const LargeBuffer<std::uint8_t> raw = allocateBytes(rawBytes, false);
    const LargeBuffer<std::uint8_t> packed = allocateBytes(bound, false);
    if (!raw || !packed) return false;
    if (!filter.filterRows(pixels.height(), raw.get())) return false;
    // A bitmap holds at most 400 MB, so the stream always fits one IDAT chunk (whose length is
    // limited to 2^31 - 1).
    const std::size_t size = libdeflate_zlib_compress(compressor.get(), raw.get(), rawBytes, packed.get(), bound);
    return size != 0 && out.chunk("IDAT", {{packed.get(), size}});
}

bool encode(const Pixels& pixels, int compressionLevel, const PNGSink& sink) {
    if (pixels.width() == 0 || pixels.height() == 0) {
        return false;
    }
    try {
        PNGWriter out(sink);
        return out.head(pixels) &&
               (isFastLevel(compressionLevel) ? encodeInStripes(pixels, out)
                                              : encodeInOneCall(pixels, compressionLevel, out)) &&
               out.end();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Bytes encodeToMemory(const Pixels& pixels, int compressionLevel) {
    Bytes file;
    const bool written = encode(pixels, compressionLevel, [&](std::span<const std::uint8_t> piece) {
        file.insert(file.end(), piece.begin(), piece.end());
        return true;
    });
    return written ? std::move(file) : Bytes{};
}

}  // namespace

std::vector<std::uint8_t> encodePNG(const Bitmap& bitmap, int compressionLevel) {
    try {
        return encodeToMemory({&bitmap, nullptr}, compressionLevel);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::vector<std::uint8_t> encodePNG(const Picture& picture, int compressionLevel) {
    if (const std::shared_ptr<const Bitmap> held = picture.pixelsAtHand()) return encodePNG(*held, compressionLevel);
    try {
        return encodeToMemory({nullptr, &picture}, compressionLevel);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool writePNG(const Picture& picture, const PNGSink& sink, int compressionLevel) {
    if (const std::shared_ptr<const Bitmap> held = picture.pixelsAtHand())
        return encode({held.get(), nullptr}, compressionLevel, sink);
    return encode({nullptr, &picture}, compressionLevel, sink);
}

}  // namespace kt8::gfx
