#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <png.h>

#include "platform/foundation/RegularFile.h"
#include "platform/graphics/png_codec.h"
#include "platform/graphics/png_errors.h"
#include "platform/graphics/premultiply.h"

// libpng's full reader, with the transforms spelled out: its simplified reader (1.6.39)
// garbles 16-bit interlaced images with alpha. Errors longjmp back to the setjmp in
// readHeader or readPixels; those functions and the read callback hold only trivially
// destructible locals, and every C++ object lives in their callers, outside the jump.

namespace kt8::gfx {

namespace {

struct MemorySource {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t offset;
};

struct DescriptorSource {
    int fd;
    std::uint64_t offset;
};

void readFromDescriptor(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<DescriptorSource*>(png_get_io_ptr(png));
    if (!readFullyAt(source->fd, source->offset, out, length)) png_error(png, "truncated");
    source->offset += length;
}

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) {
        png_error(png, "truncated");
    }
    std::memcpy(out, source->bytes + source->offset, length);
    source->offset += length;
}

// Every colour type and depth becomes 8-bit samples in the order of a native-endian
// 0xAARRGGBB word, straight alpha. Samples are kept as stored (no gamma conversion); 16-bit
// ones are scaled with rounding.
void requestWorkingFormat(png_structp png, png_infop info) {
    const png_byte colorType = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(png);
    }
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && png_get_valid(png, info, PNG_INFO_tRNS) == 0) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
    } else {
        png_set_swap_alpha(png);
    }
}

// Chunks the decoder has no use for, as samples are taken as stored (no gamma or colour
// management) and text is not read. libpng would otherwise take and clear as much memory as a
// chunk claims to hold, two gigabytes for a few bytes of file, before finding it cut short.
// Skipped, they are read past a little at a time.
void skipUnusedChunks(png_structp png) {
    static constexpr png_byte unused[] =
        "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
        "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, unused, sizeof unused / 5);
}

struct Header {
    png_uint_32 width;
    png_uint_32 height;
    // Of the stored rows, before any transform.
    png_size_t rowBytes;
};

// deflate codes at most 258 bytes in two bits, so no stream inflates more than 1032-fold.
constexpr std::uint64_t kMostInflation = 1032;

// Whether a file of `fileBytes` could hold the pixel data the header promises. A short file
// claiming a large picture is refused before the picture's memory is taken.
bool couldHoldPixels(const Header& header, std::uint64_t fileBytes) {
    return fileBytes >= std::uint64_t{header.rowBytes} * header.height / kMostInflation;
}

// Reads the chunks before the pixel data. libpng allocates nothing that depends on the
// image's size until its rows are set up, which readPixels does after the size is judged.
bool readHeader(png_structp png, png_infop info, Header* header) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    skipUnusedChunks(png);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readPixels(png_structp png, png_infop info, Bitmap* bitmap) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    requestWorkingFormat(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(bitmap->width()) * 4) {
        return false;
    }
    // Each pass of an interlaced image fills in more pixels of the same rows.
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < bitmap->height(); ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(bitmap->argbRow(y)), nullptr);
        }
    }
    return true;
}

std::optional<Bitmap> refuse(PNGDecodeError reason, PNGDecodeError* whyNot) {
    if (whyNot != nullptr) {
        *whyNot = reason;
    }
    return std::nullopt;
}

void premultiplyInPlace(Bitmap& bitmap) {
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint32_t* row = bitmap.argbRow(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint32_t straight = row[x];
            // Most photos are opaque, and an opaque pixel is its own premultiplied form.
            if ((straight >> 24) == 0xFF) continue;
            row[x] =
                premultipliedARGB({static_cast<std::uint8_t>(straight >> 16), static_cast<std::uint8_t>(straight >> 8),
                                   static_cast<std::uint8_t>(straight), static_cast<std::uint8_t>(straight >> 24)});
        }
    }
}

class ReadSession {
public:
    ReadSession()
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_handlers::failSilently,
                                      png_handlers::ignoreWarning)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
    ~ReadSession() { png_destroy_read_struct(&png_, &info_, nullptr); }
    ReadSession(const ReadSession&) = delete;
    ReadSession& operator=(const ReadSession&) = delete;

    bool ready() const { return info_ != nullptr; }
    png_structp png() const { return png_; }

    bool readHeaderInto(Header* header) { return readHeader(png_, info_, header); }

    // `fileBytes` is the size of the whole file where it is known.
    std::optional<Bitmap> decode(PNGDecodeError* whyNot, std::uint64_t fileBytes = UINT64_MAX) {
        Header header{};
        if (!readHeaderInto(&header)) {
            return refuse(PNGDecodeError::NotDecodable, whyNot);
        }
        // Judged on the header alone: no pixel or row memory is taken for a refused size.
        if (!Bitmap::sizeIsAllowed(header.width, header.height)) {
            return refuse(PNGDecodeError::TooLarge, whyNot);
        }
        if (!couldHoldPixels(header, fileBytes)) {
            return refuse(PNGDecodeError::NotDecodable, whyNot);
        }
        auto bitmap = Bitmap::create(header.width, header.height);
        if (!bitmap) {
            return refuse(PNGDecodeError::TooLarge, whyNot);
        }
        if (!readPixels(png_, info_, &*bitmap)) {
            return refuse(PNGDecodeError::NotDecodable, whyNot);
        }
        premultiplyInPlace(*bitmap);
        return bitmap;
    }

private:
    png_structp png_;
    png_infop info_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<Bitmap> decodePNG(std::span<const std::uint8_t> bytes, PNGDecodeError* whyNot) {
    ReadSession session;
    if (!session.ready()) {
        return refuse(PNGDecodeError::NotDecodable, whyNot);
    }
    MemorySource source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(session.png(), &source, readFromMemory);
    return session.decode(whyNot, bytes.size());
}

std::optional<PixelSize> readPNGSize(std::span<const std::uint8_t> bytes) {
    ReadSession session;
    if (!session.ready()) {
        return std::nullopt;
    }
    MemorySource source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(session.png(), &source, readFromMemory);
    Header header{};
    if (!session.readHeaderInto(&header)) {
        return std::nullopt;
    }
    return PixelSize{header.width, header.height};
}

std::optional<Bitmap> decodePNGFile(const std::filesystem::path& path, PNGDecodeError* whyNot) {
    // Read as a stream: the file is never held in memory whole.
    const std::unique_ptr<std::FILE, FileCloser> file(openRegularFileStream(path));
    ReadSession session;
    if (file == nullptr || !session.ready()) {
        return refuse(PNGDecodeError::NotDecodable, whyNot);
    }
    png_init_io(session.png(), file.get());
    return session.decode(whyNot);
}

std::optional<Bitmap> decodePNGDescriptor(int fd, PNGDecodeError* whyNot) {
    ReadSession session;
    if (!session.ready()) {
        return refuse(PNGDecodeError::NotDecodable, whyNot);
    }
    DescriptorSource source{fd, 0};
    png_set_read_fn(session.png(), &source, readFromDescriptor);
    return session.decode(whyNot);
}

}  // namespace kt8::gfx
