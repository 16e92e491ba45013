#include "platform/graphics/png_reduce.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <memory>
#include <vector>

#include "platform/foundation/RegularFile.h"
#include "platform/graphics/area_reduction.h"
#include "platform/graphics/png_format.h"
#include "platform/graphics/premultiply.h"

namespace kt8::gfx {

namespace {

constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;
// Compressed bytes read at a time.
constexpr std::size_t kReadBytes = std::size_t{64} << 10;

enum ColourType : std::uint8_t { kTruecolour = 2, kTruecolourAlpha = 6 };
enum Filter : std::uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

// Reads from a descriptor at its own offset, so the descriptor can be shared.
class FileReader {
public:
    explicit FileReader(int fd) : fd_(fd) {}
    bool read(std::uint8_t* out, std::size_t count) {
        if (!readFullyAt(fd_, offset_, out, count)) return false;
        offset_ += count;
        return true;
    }

private:
    int fd_;
    std::uint64_t offset_ = 0;
};

// One chunk after another, each checked against its CRC once it is read through.
class ChunkReader {
public:
    explicit ChunkReader(FileReader& file) : file_(file) {}

    // The next chunk's head; false at the end of the file or for a chunk longer than allowed.
    bool next() {
        std::array<std::uint8_t, 8> head{};
        if (!file_.read(head.data(), head.size())) return false;
        left_ = readBigEndian32(head.data());
        std::memcpy(type_.data(), head.data() + 4, 4);
        crc_ = libdeflate_crc32(0, head.data() + 4, 4);
        return left_ <= kLongestChunk;
    }
    bool is(const char (&type)[5]) const { return std::memcmp(type_.data(), type, 4) == 0; }
    std::uint32_t left() const { return left_; }

    // Up to `most` bytes of the chunk's data; 0 at its end or when the file ends early.
    std::size_t read(std::uint8_t* out, std::size_t most) {
        const std::size_t count = std::min<std::size_t>(most, left_);
        if (count == 0 || !file_.read(out, count)) return 0;
        crc_ = libdeflate_crc32(crc_, out, count);
        left_ -= static_cast<std::uint32_t>(count);
        return count;
    }
    // Reads the rest of the chunk and its CRC; false when they do not match.
    bool finish() {
        std::array<std::uint8_t, 4096> skipped{};
        while (left_ > 0)
            if (read(skipped.data(), skipped.size()) == 0) return false;
        std::array<std::uint8_t, 4> stored{};
        return file_.read(stored.data(), stored.size()) && readBigEndian32(stored.data()) == crc_;
    }

private:
    FileReader& file_;
    std::array<char, 4> type_{};
    std::uint32_t left_ = 0;
    std::uint32_t crc_ = 0;
};

struct Header {
    std::uint32_t width = 0, height = 0;
    std::uint8_t depth = 0, colourType = 0, compression = 0, filter = 0, interlace = 0;
};

std::uint8_t paethPredictor(int left, int above, int aboveLeft) {
    const int p = left + above - aboveLeft;
    const int toLeft = std::abs(p - left), toAbove = std::abs(p - above), toAboveLeft = std::abs(p - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft) return static_cast<std::uint8_t>(left);
    return static_cast<std::uint8_t>(toAbove <= toAboveLeft ? above : aboveLeft);
}

// Undoes a row's filter in place against the row above (zeros above the first); false for a
// filter type that does not exist.
bool unfilter(std::uint8_t filter, std::uint8_t* __restrict row, const std::uint8_t* __restrict above,
              std::size_t bytes, std::size_t pixelBytes) {
    switch (filter) {
    case kNone: return true;
    case kSub:
        for (std::size_t i = pixelBytes; i < bytes; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + row[i - pixelBytes]);
        return true;
    case kUp:
        for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
        return true;
    case kAverage:
        for (std::size_t i = 0; i < bytes; ++i) {
            const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
            row[i] = static_cast<std::uint8_t>(row[i] + ((left + above[i]) >> 1));
        }
        return true;
    case kPaeth:
        for (std::size_t i = 0; i < bytes; ++i) {
            const bool first = i < pixelBytes;
            row[i] = static_cast<std::uint8_t>(
                row[i] + paethPredictor(first ? 0 : row[i - pixelBytes], above[i], first ? 0 : above[i - pixelBytes]));
        }
        return true;
    default: return false;
    }
}

void toWorkingPixels(const std::uint8_t* row, std::size_t width, bool hasAlpha, std::uint32_t* out) {
    if (!hasAlpha) {
        for (std::size_t x = 0; x < width; ++x, row += 3)
            out[x] = 0xFF000000u | std::uint32_t{row[0]} << 16 | std::uint32_t{row[1]} << 8 | row[2];
        return;
    }
    for (std::size_t x = 0; x < width; ++x, row += 4) {
        // Opaque pixels, nearly all of a photo's, are their own premultiplied form.
        out[x] = row[3] == 0xFF ? 0xFF000000u | std::uint32_t{row[0]} << 16 | std::uint32_t{row[1]} << 8 | row[2]
                                : premultipliedARGB({row[0], row[1], row[2], row[3]});
    }
}

PNGReduced outcome(PNGReduceOutcome what) { return {what, std::nullopt}; }

std::optional<Header> readHeader(FileReader& file, ChunkReader& chunks) {
    std::array<std::uint8_t, kPNGSignature.size()> signature{};
    std::array<std::uint8_t, kIHDRBytes> data{};
    if (!file.read(signature.data(), signature.size()) || signature != kPNGSignature || !chunks.next() ||
        !chunks.is("IHDR") || chunks.left() != kIHDRBytes || chunks.read(data.data(), data.size()) != data.size() ||
        !chunks.finish())
        return std::nullopt;
    return Header{
        readBigEndian32(data.data()), readBigEndian32(data.data() + 4), data[8], data[9], data[10], data[11], data[12]};
}

// Inflates the IDAT chunks a row at a time into the reduction.
class RowStream {
public:
    RowStream(ChunkReader& chunks, const Header& header)
        : chunks_(chunks), pixelBytes_(header.colourType == kTruecolourAlpha ? 4 : 3),
          rowBytes_(std::size_t{header.width} * pixelBytes_), width_(header.width), filtered_(rowBytes_ + 1),
          above_(rowBytes_), words_(header.width), input_(kReadBytes), state_(std::make_unique<inflate_state>()) {
        isal_inflate_init(state_.get());
        state_->crc_flag = ISAL_ZLIB;
    }

    // False when the data ends early or is damaged.
    bool nextRow(AreaReduction& into) {
        std::size_t filled = 0;
        while (filled < filtered_.size()) {
            state_->next_out = filtered_.data() + filled;
            state_->avail_out = static_cast<std::uint32_t>(filtered_.size() - filled);
            if (isal_inflate(state_.get()) < 0) return false;
            const std::size_t now = filtered_.size() - state_->avail_out;
            // The inflater takes in all it is given and may still hold output back; more input
            // is wanted only once it gives nothing more.
            if (now == filled && (state_->block_state == ISAL_BLOCK_FINISH || state_->avail_in != 0 || !refill()))
                return false;
            filled = now;
        }
        std::uint8_t* row = filtered_.data() + 1;
        if (!unfilter(filtered_[0], row, above_.data(), rowBytes_, pixelBytes_)) return false;
        toWorkingPixels(row, width_, pixelBytes_ == 4, words_.data());
        into.addRow(words_.data());
        std::memcpy(above_.data(), row, rowBytes_);
        return true;
    }

private:
    // More compressed bytes, from this IDAT chunk or the next one.
    bool refill() {
        while (chunks_.left() == 0) {
            if (!chunks_.finish() || !chunks_.next() || !chunks_.is("IDAT")) return false;
        }
        const std::size_t got = chunks_.read(input_.data(), input_.size());
        state_->next_in = input_.data();
        state_->avail_in = static_cast<std::uint32_t>(got);
        return got > 0;
    }

    ChunkReader& chunks_;
    std::size_t pixelBytes_, rowBytes_, width_;
    std::vector<std::uint8_t> filtered_, above_;
    std::vector<std::uint32_t> words_;
    std::vector<std::uint8_t> input_;
    std::unique_ptr<inflate_state> state_;
};

}  // namespace

PNGReduced decodePNGReduced(int fd, int width, int height) {
    FileReader file(fd);
    ChunkReader chunks(file);
    const std::optional<Header> header = readHeader(file, chunks);
    if (!header || header->compression != 0 || header->filter != 0 || header->interlace > 1 ||
        !Bitmap::sizeIsAllowed(header->width, header->height))
        return outcome(PNGReduceOutcome::NotDecodable);
    const bool streamed = header->depth == 8 && header->interlace == 0 &&
                          (header->colourType == kTruecolour || header->colourType == kTruecolourAlpha);
    if (!streamed) return outcome(PNGReduceOutcome::Unsupported);
    std::optional<AreaReduction> reduction =
        AreaReduction::create(int(header->width), int(header->height), width, height);
    if (!reduction) return outcome(PNGReduceOutcome::Unsupported);
    try {
        // Chunks before the pixel data; a colour key would make some pixels transparent.
        for (;;) {
            if (!chunks.next() || chunks.is("IEND")) return outcome(PNGReduceOutcome::NotDecodable);
            if (chunks.is("IDAT")) break;
            if (chunks.is("tRNS")) return outcome(PNGReduceOutcome::Unsupported);
            if (!chunks.finish()) return outcome(PNGReduceOutcome::NotDecodable);
        }
        RowStream rows(chunks, *header);
        for (std::uint32_t y = 0; y < header->height; ++y)
            if (!rows.nextRow(*reduction)) return outcome(PNGReduceOutcome::NotDecodable);
    } catch (const std::bad_alloc&) {
        return outcome(PNGReduceOutcome::NotDecodable);
    }
    return {PNGReduceOutcome::Done, reduction->finish()};
}

}  // namespace kt8::gfx
