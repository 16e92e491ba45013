#include <algorithm>
#include <csetjmp>
#include <new>
#include <png.h>

#include "platform/graphics/png_codec.h"
#include "platform/graphics/png_errors.h"
#include "platform/graphics/premultiply.h"

// The simplified writer offers no compression level, so this uses libpng's full writer. Its
// errors longjmp back to the setjmp in writeImage; that function and the callbacks hold only
// trivially destructible locals, and every C++ object lives in encodePNG, outside the jump.

namespace kt8::gfx {

namespace {

struct Output {
    std::vector<std::uint8_t>* bytes;
    bool outOfMemory;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    try {
        output->bytes->insert(output->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        output->outOfMemory = true;
    }
    // Raised outside the handler, so the jump never leaves a live exception behind.
    if (output->outOfMemory) {
        png_error(png, "out of memory");
    }
}

void flushNothing(png_structp) {}

void straightenRow(const std::uint32_t* argb, int width, std::uint8_t* rgba) {
    for (int x = 0; x < width; ++x) {
        const RGBA8 c = straightRGBA(argb[x]);
        rgba[4 * x] = c.r;
        rgba[4 * x + 1] = c.g;
        rgba[4 * x + 2] = c.b;
        rgba[4 * x + 3] = c.a;
    }
}

bool writeImage(png_structp png, png_infop info, const Bitmap& bitmap, int compressionLevel,
                std::uint8_t* rowBuffer) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_compression_level(png, compressionLevel);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()),
                 static_cast<png_uint_32>(bitmap.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < bitmap.height(); ++y) {
        straightenRow(bitmap.argbRow(y), bitmap.width(), rowBuffer);
        png_write_row(png, rowBuffer);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

std::vector<std::uint8_t> encodePNG(const Bitmap& bitmap, int compressionLevel) {
    if (bitmap.width() == 0) {
        return {};
    }
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> rowBuffer;
    try {
        rowBuffer.resize(static_cast<std::size_t>(bitmap.width()) * 4);
    } catch (const std::bad_alloc&) {
        return {};
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_handlers::failSilently,
                                png_handlers::ignoreWarning);
    if (png == nullptr) {
        return {};
    }
    png_infop info = png_create_info_struct(png);
    Output output{&bytes, false};
    bool written = false;
    if (info != nullptr) {
        png_set_write_fn(png, &output, appendBytes, flushNothing);
        written = writeImage(png, info, bitmap, std::clamp(compressionLevel, 0, 9),
                             rowBuffer.data());
    }
    png_destroy_write_struct(&png, &info);
    if (!written) {
        return {};
    }
    return bytes;
}

} // namespace kt8::gfx
