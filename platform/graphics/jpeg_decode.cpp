#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include "platform/graphics/jpeg_codec.h"

// libjpeg's own interface rather than TurboJPEG's: only it lets a decode be bounded in memory
// and in scans. Errors and warnings longjmp back to the setjmp in readHeader or readPixels;
// those functions hold only trivially destructible locals, and every C++ object lives in their
// callers, outside the jump.

namespace kt8::gfx {

namespace {

// Progressive and multi-scan files keep every coefficient of the picture until the last scan:
// 3 bytes a pixel for a camera's colour sampling, so this holds a progressive photo of 170
// megapixels (85 in full colour resolution). libjpeg refuses anything that needs more.
constexpr long kMostDecoderMemory = 512L << 20;
// The work of a decode, counted in blocks of 8x8 samples visited: each scan visits every block
// of the components it holds, and a multi-scan file's first visit also clears the block's
// coefficients, which is most of the cost (about 100 ns a block on a cold page). Huffman coding
// spends at least two bits on each block of a one-scan picture, but arithmetic coding and the
// runs of empty blocks in a progressive scan make blocks almost free, so a file of a few hundred
// bytes could ask for seconds of work and half a gigabyte. So what a file may ask for grows
// with its size, well beyond what real pictures ask (a progressive photo visits each block a
// few times and spends bytes on each), and is bounded outright: one pass over the largest
// allowed picture fits.
constexpr std::int64_t kFreeBlockVisits = 1'000'000;
constexpr std::int64_t kBlockVisitsPerByte = 32;
constexpr std::int64_t kMostBlockVisits = 50'000'000;
// The decoder's cheap scales: 1/1, 1/2, 1/4 and 1/8.
constexpr std::array<int, 4> kScaleDenominators{1, 2, 4, 8};

// The working pixel is a native-endian 0xAARRGGBB word; libjpeg names its extended formats by
// byte order and writes their filler byte opaque.
constexpr J_COLOR_SPACE workingColorSpace() {
    return std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
}

struct Session {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf failed;
    // Blocks in all components: what one pass over the whole picture visits.
    std::int64_t blocks;
    std::int64_t allowedVisits;
    std::int64_t fileBytes;
    std::int64_t visits;
    int scansCounted;
};

Session& sessionOf(j_common_ptr common) { return *static_cast<Session*>(common->client_data); }

[[noreturn]] void fail(j_common_ptr common) { std::longjmp(sessionOf(common).failed, 1); }

// Level -1 is a warning, such as data ending early or a damaged block; the rest are traces.
void failOnWarning(j_common_ptr common, int level) {
    if (level < 0) {
        fail(common);
    }
}

std::int64_t blocksOf(const jpeg_component_info& component) {
    return static_cast<std::int64_t>(component.width_in_blocks) * component.height_in_blocks;
}

// Called often while the scans are read: each new scan's blocks count against the allowance
// before its data is taken in.
void countScanWork(j_common_ptr common) {
    Session& session = sessionOf(common);
    const jpeg_decompress_struct& info = session.info;
    if (info.input_scan_number == session.scansCounted) {
        return;
    }
    session.scansCounted = info.input_scan_number;
    for (int c = 0; c < info.comps_in_scan; ++c) {
        session.visits += blocksOf(*info.cur_comp_info[c]);
    }
    if (session.visits > session.allowedVisits) {
        fail(common);
    }
}

std::int64_t scaledSide(std::int64_t side, int denominator) { return (side + denominator - 1) / denominator; }

// The largest scale that fits the bitmap limits, then smaller ones while their shorter side
// keeps `shorterSideAtLeast` pixels.
int scaleDenominatorFor(PixelSize size, int shorterSideAtLeast) {
    int chosen = 0;
    for (const int denominator : kScaleDenominators) {
        const std::int64_t width = scaledSide(size.width, denominator);
        const std::int64_t height = scaledSide(size.height, denominator);
        if (!Bitmap::sizeIsAllowed(width, height)) {
            continue;
        }
        if (chosen != 0 && (shorterSideAtLeast <= 0 || std::min(width, height) < shorterSideAtLeast)) {
            break;
        }
        chosen = denominator;
    }
    return chosen != 0 ? chosen : kScaleDenominators.back();
}

bool readHeader(Session* session, std::span<const std::uint8_t> bytes) {
    if (setjmp(session->failed)) {
        return false;
    }
    jpeg_create_decompress(&session->info);
    session->info.mem->max_memory_to_use = kMostDecoderMemory;
    jpeg_mem_src(&session->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&session->info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    session->blocks = 0;
    for (int c = 0; c < session->info.num_components; ++c) {
        session->blocks += blocksOf(session->info.comp_info[c]);
    }
    session->fileBytes = static_cast<std::int64_t>(bytes.size());
    session->allowedVisits = std::min(kMostBlockVisits, kFreeBlockVisits + kBlockVisitsPerByte * session->fileBytes);
    return true;
}

bool readPixels(Session* session, int scaleDenominator, Bitmap* bitmap) {
    if (setjmp(session->failed)) {
        return false;
    }
    jpeg_decompress_struct& info = session->info;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(scaleDenominator);
    info.out_color_space = workingColorSpace();
    info.progress = &session->progress;
    jpeg_start_decompress(&info);
    if (info.output_width != static_cast<JDIMENSION>(bitmap->width()) ||
        info.output_height != static_cast<JDIMENSION>(bitmap->height()) || info.output_components != 4) {
        return false;
    }
    constexpr int kRowsAtOnce = 16;
    std::array<JSAMPROW, kRowsAtOnce> rows{};
    while (info.output_scanline < info.output_height) {
        const int first = static_cast<int>(info.output_scanline);
        const int count = std::min(kRowsAtOnce, bitmap->height() - first);
        for (int i = 0; i < count; ++i) {
            rows[i] = reinterpret_cast<JSAMPROW>(bitmap->argbRow(first + i));
        }
        jpeg_read_scanlines(&info, rows.data(), static_cast<JDIMENSION>(count));
    }
    jpeg_finish_decompress(&info);
    return true;
}

// One decode's libjpeg state, released whatever way the decode ends.
class Decompression {
public:
    Decompression() : session_{} {
        // Both are kept when the rest of the state is made.
        session_.info.err = jpeg_std_error(&session_.errors);
        session_.info.client_data = &session_;
        session_.errors.error_exit = fail;
        session_.errors.emit_message = failOnWarning;
        session_.progress.progress_monitor = countScanWork;
    }
    ~Decompression() { jpeg_destroy_decompress(&session_.info); }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;

    // Reads the headers up to the first scan; false for data that is not a readable JPEG.
    bool start(std::span<const std::uint8_t> bytes) {
        // libjpeg takes the length as unsigned long; nothing real comes near that limit.
        return looksLikeJPEG(bytes) && bytes.size() <= ULONG_MAX && readHeader(&session_, bytes);
    }
    PixelSize size() const { return {session_.info.image_width, session_.info.image_height}; }
    // Grey, YCbCr and RGB; CMYK and YCCK are not photos of this platform's kind.
    bool hasPhotoColors() const {
        return session_.info.jpeg_color_space != JCS_CMYK && session_.info.jpeg_color_space != JCS_YCCK;
    }
    // Whether one pass over the picture is within what the file may ask for; and, as Huffman
    // coding without progression spends at least two bits on every block, whether the file could
    // hold that many blocks at all: a cut file claiming a large picture is refused before the
    // picture's memory is taken.
    bool workIsAllowed() const {
        const bool everyBlockCoded = !session_.info.progressive_mode && !session_.info.arith_code;
        return session_.blocks <= session_.allowedVisits &&
               (!everyBlockCoded || session_.blocks <= 4 * session_.fileBytes);
    }
    bool readInto(int scaleDenominator, Bitmap& bitmap) { return readPixels(&session_, scaleDenominator, &bitmap); }

private:
    Session session_;
};

}  // namespace

bool looksLikeJPEG(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool jpegSizeIsAllowed(PixelSize size) {
    return size.width > 0 && size.height > 0 && size.width * size.height <= kMostJPEGPixels;
}

PixelSize jpegDecodedSize(PixelSize size, int shorterSideAtLeast) {
    const int denominator = scaleDenominatorFor(size, shorterSideAtLeast);
    return {scaledSide(size.width, denominator), scaledSide(size.height, denominator)};
}

std::optional<PixelSize> readJPEGSize(std::span<const std::uint8_t> bytes) {
    Decompression decompression;
    if (!decompression.start(bytes)) {
        return std::nullopt;
    }
    return decompression.size();
}

std::optional<DecodedJPEG> decodeJPEG(std::span<const std::uint8_t> bytes, int shorterSideAtLeast) {
    Decompression decompression;
    if (!decompression.start(bytes) || !decompression.hasPhotoColors() || !jpegSizeIsAllowed(decompression.size()) ||
        !decompression.workIsAllowed()) {
        return std::nullopt;
    }
    const int denominator = scaleDenominatorFor(decompression.size(), shorterSideAtLeast);
    const PixelSize decoded = jpegDecodedSize(decompression.size(), shorterSideAtLeast);
    std::optional<Bitmap> bitmap = Bitmap::createFilled(
        decoded.width, decoded.height, [&](Bitmap& pixels) { return decompression.readInto(denominator, pixels); });
    if (!bitmap) {
        return std::nullopt;
    }
    return DecodedJPEG{std::move(*bitmap), readEXIFOrientation(bytes)};
}

}  // namespace kt8::gfx
