/*
 * Opens PNG files by checking their first bytes, then decodes them on demand, whole or reduced.
 * Each open file carries an identity taken from its descriptor, and decoded bitmaps go into one
 * small process-wide cache under that identity and their size. Both decoders look there before
 * reading the file and offer their result to it afterwards. A PictureFile owns its descriptor and
 * closes it when destroyed.
 */
#include "platform/graphics/picture_file.h"

#include <array>
#include <list>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/RegularFile.h"
#include "platform/graphics/area_reduction.h"
#include "platform/graphics/png_codec.h"
#include "platform/graphics/png_format.h"
#include "platform/graphics/png_reduce.h"

namespace kt8::gfx {

namespace {

// Signature, IHDR's length and type, and the width and height that begin it.
constexpr std::size_t kHeaderBytes = 24;
// A chunk's length is four bytes, most significant first, so a small length is three zeros and
// then its value.
constexpr std::array<std::uint8_t, 8> kIHDRHead{0, 0, 0, kIHDRBytes, 'I', 'H', 'D', 'R'};

// Decoded pictures of files, most recently used first. A few entries cover a keyboard in both
// orientations; a whole photo is never kept, only what is small enough to cost nothing much.
class DecodedCache {
public:
    std::shared_ptr<const Bitmap> find(const PictureFile::Identity& file, int width, int height) {
        const std::lock_guard lock(mutex_);
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->file == file && entry->pixels->width() == width && entry->pixels->height() == height) {
                // Splicing moves the list node without copying it, so `entry` stays valid for the
                // line below.
                entries_.splice(entries_.begin(), entries_, entry);
                return entry->pixels;
            }
        }
        return nullptr;
    }
    void keep(const PictureFile::Identity& file, const std::shared_ptr<const Bitmap>& pixels) {
        // The limit is 4 MiB of pixels at 4 bytes each: 1024 by 1024 is exactly that and is kept,
        // one row more is not.
        if (std::size_t(pixels->width()) * std::size_t(pixels->height()) * 4 > kLargestKept) return;
        const std::lock_guard lock(mutex_);
        entries_.push_front({file, pixels});
        // A fifth entry drops the one at the back, unused for longest. Whoever still shares that
        // bitmap keeps it alive.
        if (entries_.size() > kEntries) entries_.pop_back();
    }

private:
    static constexpr std::size_t kEntries = 4;
    static constexpr std::size_t kLargestKept = std::size_t{4} << 20;
    struct Entry {
        PictureFile::Identity file;
        std::shared_ptr<const Bitmap> pixels;
    };
    std::mutex mutex_;
    std::list<Entry> entries_;
};

DecodedCache& decodedCache() {
    static DecodedCache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const PictureFile> PictureFile::openPNG(const std::filesystem::path& path) {
    return adoptPNG(openRegularFile(path));
}

std::shared_ptr<const PictureFile> PictureFile::adoptPNG(int fd) {
    if (fd < 0) return nullptr;
    std::array<std::uint8_t, kHeaderBytes> header{};
    struct stat status {};
    // The checks stop at the first that fails, so `status` is used below only after fstat has
    // filled it in.
    const bool read = readFullyAt(fd, 0, header.data(), header.size()) && ::fstat(fd, &status) == 0 &&
                      std::equal(kPNGSignature.begin(), kPNGSignature.end(), header.begin()) &&
                      std::equal(kIHDRHead.begin(), kIHDRHead.end(), header.begin() + kPNGSignature.size());
    // The width begins at byte 16, after the 8-byte signature and IHDR's 4-byte length and 4-byte
    // type; the height follows at 20.
    const std::uint32_t width = read ? readBigEndian32(header.data() + 16) : 0;
    const std::uint32_t height = read ? readBigEndian32(header.data() + 20) : 0;
    // No PictureFile owns the descriptor yet, so it has to be closed here.
    if (!read || !Bitmap::sizeIsAllowed(width, height)) {
        ::close(fd);
        return nullptr;
    }
    // Seconds and nanoseconds are joined in one number, so two writes within the same second can
    // still be told apart: 2 s and 5 ns give 2000000005.
    const Identity identity{
        std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::uint64_t(status.st_size),
        std::uint64_t(status.st_mtim.tv_sec) * 1'000'000'000u + std::uint64_t(status.st_mtim.tv_nsec)};
    return std::shared_ptr<const PictureFile>(new PictureFile(fd, identity, int(width), int(height)));
}

PictureFile::PictureFile(int fd, const Identity& identity, int width, int height)
    : fd_(fd), identity_(identity), width_(width), height_(height) {}

PictureFile::~PictureFile() { ::close(fd_); }

std::shared_ptr<const Bitmap> PictureFile::decodeWhole() const {
    if (auto kept = decodedCache().find(identity_, width_, height_)) return kept;
    std::optional<Bitmap> decoded = decodePNGDescriptor(fd_);
    if (!decoded) return nullptr;
    auto pixels = std::make_shared<const Bitmap>(std::move(*decoded));
    decodedCache().keep(identity_, pixels);
    return pixels;
}

std::shared_ptr<const Bitmap> PictureFile::decodeReduced(int width, int height) const {
    // The full size goes through decodeWhole, so both ways of asking share one cache entry.
    if (width == width_ && height == height_) return decodeWhole();
    if (auto kept = decodedCache().find(identity_, width, height)) return kept;
    PNGReduced reduced = decodePNGReduced(fd_, width, height);
    // Only an unsupported layout is tried again whole; after any other failure the bitmap stays
    // empty and nothing is returned. The whole bitmap is dropped after the reduction, and only the
    // reduced one is offered to the cache.
    if (reduced.outcome == PNGReduceOutcome::Unsupported) {
        // Layouts the streaming reader leaves alone are rare: decode them whole, then reduce.
        const std::optional<Bitmap> whole = decodePNGDescriptor(fd_);
        if (whole) reduced.bitmap = reduceByAreaAveraging(*whole, width, height);
    }
    if (!reduced.bitmap) return nullptr;
    auto pixels = std::make_shared<const Bitmap>(std::move(*reduced.bitmap));
    decodedCache().keep(identity_, pixels);
    return pixels;
}

}  // namespace kt8::gfx
