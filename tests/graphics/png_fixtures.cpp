/*
 * Builds PNG bytes in two ways: through libpng's writer for valid pictures, and by hand for files
 * whose header does not match their data. For makePNG, Builder yields each pixel's samples
 * together with the colour they mean, the samples are packed into rows, and writeWithLibpng sends
 * the encoded bytes through appendBytes into the fixture. The expected colours therefore come from
 * the generator and not from any decoder. The functions that call setjmp are kept apart from their
 * callers, which own the vectors and the libpng structures, clean up after either outcome and turn
 * a failure into an exception.
 */
#include "png_fixtures.h"

#include <array>
#include <csetjmp>
#include <png.h>
#include <stdexcept>
#include <string>
#include <zlib.h>

namespace kt8::gfx::testing {

namespace {

constexpr int fixtureWidth = 7;  // odd, so sub-byte rows end mid-byte
// Five rows and at least five columns give every Adam7 pass some pixels: counting from 0, the
// second pass starts at column 4 and the third at row 4.
constexpr int fixtureHeight = 5;
constexpr std::array<std::uint8_t, 4> alphaLevels{0, 128, 200, 255};

// The cast wraps modulo 256: (6, 4) in channel 2 gives 848, stored as 80. The step of 71 between
// channels makes swapped channels show up as wrong colours.
std::uint8_t channelValue(int x, int y, int channel) {
    return static_cast<std::uint8_t>(x * 53 + y * 97 + channel * 71);
}

// Alpha is constant along each diagonal: (0, 0) is transparent, (1, 0) has 128, and (4, 0) is
// transparent again.
std::uint8_t alphaValue(int x, int y) { return alphaLevels[static_cast<std::size_t>(x + y) % alphaLevels.size()]; }

// Sample values of one pixel and the straight colour they mean.
struct Pixel {
    // In the file's own bit depth and channel order, or a single palette index; `color` is the
    // 8-bit meaning.
    std::vector<unsigned> samples;
    RGBA8 color;
};

class Builder {
public:
    explicit Builder(const PNGKind& kind) : kind_(kind) {}

    Pixel pixelAt(int x, int y) {
        const int depth = kind_.bitDepth;
        // Multiplying by 257 repeats the byte, so 0x35 becomes 0x3535. A decoder then gets 0x35
        // back whether it keeps the high byte or scales by 255/65535.
        const unsigned wide = depth == 16 ? 257 : 1;
        switch (kind_.colorType) {
        case PNG_COLOR_TYPE_PALETTE: {
            const unsigned entries = paletteSize();
            // The index reaches at most 6 + 2 * 4 = 14, so it wraps for palettes of 2 and 4
            // entries but not for 16 or 200.
            const unsigned index = static_cast<unsigned>(x + 2 * y) % entries;
            const png_color c = paletteEntry(index);
            const std::uint8_t a = kind_.transparencyChunk ? alphaLevels[index % 4] : 255;
            return {{index}, {c.red, c.green, c.blue, a}};
        }
        case PNG_COLOR_TYPE_GRAY: {
            const unsigned levels = depth >= 8 ? 256 : (1U << depth);
            const unsigned level = static_cast<unsigned>(x + 3 * y * 7 + x * y) % levels;
            // Spreads the levels evenly over 0 to 255: the factor is 255 for 1 bit, 85 for 2, 17
            // for 4 and 1 from 8 bits up. Level 2 at 2 bits thus means grey 170. A depth of 16
            // also uses 256 levels and is widened in the sample alone.
            const auto grey = static_cast<std::uint8_t>(level * (255 / (levels - 1)));
            return {{level * wide}, {grey, grey, grey, 255}};
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            const std::uint8_t g = channelValue(x, y, 0);
            const std::uint8_t a = alphaValue(x, y);
            return {{g * wide, a * wide}, {g, g, g, a}};
        }
        case PNG_COLOR_TYPE_RGB: {
            const std::uint8_t r = channelValue(x, y, 0);
            const std::uint8_t g = channelValue(x, y, 1);
            const std::uint8_t b = channelValue(x, y, 2);
            return {{r * wide, g * wide, b * wide}, {r, g, b, 255}};
        }
        case PNG_COLOR_TYPE_RGB_ALPHA: {
            const std::uint8_t r = channelValue(x, y, 0);
            const std::uint8_t g = channelValue(x, y, 1);
            const std::uint8_t b = channelValue(x, y, 2);
            const std::uint8_t a = alphaValue(x, y);
            return {{r * wide, g * wide, b * wide, a * wide}, {r, g, b, a}};
        }
        default: throw std::invalid_argument("unknown PNG colour type");
        }
    }

    // At 8 bits the palette is shorter than the 256 entries the depth could address; smaller
    // depths fill theirs.
    unsigned paletteSize() const { return kind_.bitDepth == 8 ? 200 : (1U << kind_.bitDepth); }

    // Used both for the palette written to the file and for the expected colours, so the two
    // agree. Values wrap modulo 256: entry 10 is 114, 147, 230.
    static png_color paletteEntry(unsigned index) {
        return {static_cast<png_byte>(index * 37), static_cast<png_byte>(index * 91 + 5),
                static_cast<png_byte>(index * 13 + 100)};
    }

private:
    // A reference, so the PNGKind must outlive the Builder.
    const PNGKind& kind_;
};

int channelsOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// Writes one sample at `bitOffset` and moves the offset past it. PNG packs small samples from the
// high bits down: at depth 2 the third sample has offset 4 and shift 2, so a 3 sets 0x0C. Bits are
// ORed in, so the row must start zeroed and the sample must fit its depth. 16-bit samples go high
// byte first.
void packSample(std::vector<std::uint8_t>& row, std::size_t& bitOffset, unsigned sample, int depth) {
    if (depth == 16) {
        row[bitOffset / 8] = static_cast<std::uint8_t>(sample >> 8);
        row[bitOffset / 8 + 1] = static_cast<std::uint8_t>(sample);
    } else {
        const auto shift = static_cast<unsigned>(8 - depth) - bitOffset % 8;
        row[bitOffset / 8] = static_cast<std::uint8_t>(row[bitOffset / 8] | (sample << shift));
    }
    bitOffset += static_cast<std::size_t>(depth);
}

// The libpng write callback; the pointer given to png_set_write_fn is the output vector, which
// must stay alive until writing ends.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng would fall back to one that treats the output pointer as a
// FILE*, so an empty one is passed.
void flushNothing(png_structp) {}

// Only trivially destructible locals live here, across the setjmp.
bool writeWithLibpng(png_structp png, png_infop info, const PNGKind& kind, png_bytepp rows, const png_color* palette,
                     int paletteSize, const png_byte* paletteAlpha, const png_color_16* transparentColor) {
    // A libpng error during the calls below jumps back here with a non-zero value, and the caller
    // learns of it as false.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, fixtureWidth, fixtureHeight, kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) {
        png_set_PLTE(png, info, palette, paletteSize);
    }
    if (paletteAlpha != nullptr || transparentColor != nullptr) {
        // A palette passes an array of alphas with its length; grey and RGB pass one colour and a
        // count of 0.
        png_set_tRNS(png, info, paletteAlpha, paletteAlpha != nullptr ? paletteSize : 0, transparentColor);
    }
    png_write_info(png, info);
    // Takes complete rows and makes the Adam7 passes itself when the header asks for interlacing.
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

std::vector<std::uint8_t> chunk(const char* type, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> out;
    const auto length = static_cast<std::uint32_t>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), payload.begin(), payload.end());
    // The length field counts the payload alone, while the CRC covers type and payload, hence the
    // skip of the first 4 bytes. An empty IEND comes to 12 bytes in all.
    const uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(crc >> shift));
    }
    return out;
}

}  // namespace

PNGFixture makePNG(const PNGKind& kind) {
    Builder builder(kind);
    const int channels = channelsOf(kind.colorType);
    PNGFixture fixture{{}, fixtureWidth, fixtureHeight, {}};

    // Rounds up to whole bytes: 7 pixels of 2-bit grey are 14 bits and take 2 bytes, 7 of RGBA16
    // take 56.
    const std::size_t rowBytes = (fixtureWidth * channels * kind.bitDepth + 7) / 8;
    std::vector<std::vector<std::uint8_t>> rows(fixtureHeight, std::vector<std::uint8_t>(rowBytes));
    std::vector<png_bytep> rowPointers;
    std::vector<Pixel> pixels;
    for (int y = 0; y < fixtureHeight; ++y) {
        std::size_t bitOffset = 0;
        for (int x = 0; x < fixtureWidth; ++x) {
            pixels.push_back(builder.pixelAt(x, y));
            for (unsigned sample : pixels.back().samples) {
                packSample(rows[static_cast<std::size_t>(y)], bitOffset, sample, kind.bitDepth);
            }
        }
        // These pointers stay valid because `rows` and its vectors are not resized after this.
        rowPointers.push_back(rows[static_cast<std::size_t>(y)].data());
    }

    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    png_color_16 transparentColor{};
    const bool isPalette = kind.colorType == PNG_COLOR_TYPE_PALETTE;
    if (isPalette) {
        for (unsigned i = 0; i < builder.paletteSize(); ++i) {
            palette.push_back(Builder::paletteEntry(i));
            // Filled for any palette with the same index rule as pixelAt, but handed to libpng
            // only when the kind asks for a tRNS chunk.
            paletteAlpha.push_back(alphaLevels[i % 4]);
        }
    }
    // The colour of pixel (1, 0) is the transparent one, and so is every pixel that shares it.
    const Pixel& keyed = pixels[1];
    if (kind.transparencyChunk && !isPalette) {
        if (kind.colorType == PNG_COLOR_TYPE_GRAY) {
            transparentColor.gray = static_cast<png_uint_16>(keyed.samples[0]);
        } else {
            transparentColor.red = static_cast<png_uint_16>(keyed.samples[0]);
            transparentColor.green = static_cast<png_uint_16>(keyed.samples[1]);
            transparentColor.blue = static_cast<png_uint_16>(keyed.samples[2]);
        }
    }
    for (const Pixel& pixel : pixels) {
        // Compares raw samples, as tRNS does. In Grey2Keyed, pixel (5, 0) has level 5 % 4 = 1, the
        // same as pixel (1, 0), so it is transparent too.
        const bool transparent = kind.transparencyChunk && !isPalette && pixel.samples == keyed.samples;
        // A fully transparent pixel loses its colour when premultiplied, so zeros are expected
        // whatever the file stores.
        fixture.expected.push_back(transparent || pixel.color.a == 0 ? RGBA8{} : pixel.color);
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &fixture.file, appendBytes, flushNothing);
    const bool written = writeWithLibpng(png, info, kind, rowPointers.data(), isPalette ? palette.data() : nullptr,
                                         static_cast<int>(palette.size()),
                                         isPalette && kind.transparencyChunk ? paletteAlpha.data() : nullptr,
                                         kind.transparencyChunk && !isPalette ? &transparentColor : nullptr);
    // Freed before the check, so that the exception leaks nothing.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw std::runtime_error("libpng could not write the fixture " + kind.name);
    }
    return fixture;
}

namespace {

// Only trivially destructible locals live here, across the setjmp.
bool writePlainRows(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Without filtering, each row is the same run of bytes, which deflate shrinks well even at
    // level 1.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // One row serves the whole picture, so memory for the source does not grow with the height.
    for (std::uint32_t y = 0; y < height; ++y) {
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

// A width or height of 0 is rejected by libpng and arrives as the exception below.
std::vector<std::uint8_t> plainPNG(std::uint32_t width, std::uint32_t height, RGBA8 colour) {
    std::vector<std::uint8_t> row;
    row.reserve(std::size_t{width} * 4);
    for (std::uint32_t x = 0; x < width; ++x) {
        row.insert(row.end(), {colour.r, colour.g, colour.b, colour.a});
    }
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, appendBytes, flushNothing);
    const bool written = writePlainRows(png, info, width, height, row.data());
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw std::runtime_error("libpng could not write a plain picture of " + std::to_string(width) + " by " +
                                 std::to_string(height));
    }
    return file;
}

std::vector<std::uint8_t> pngClaimingSize(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    // PNG integers are big-endian: 1,000,000 is written as 00 0F 42 40.
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    // Bit depth and colour type, then the standard compression and filter methods and no
    // interlacing.
    header.insert(header.end(), {8, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, 0});
    // A valid deflate stream of one filtered row of one pixel: far too little for the claim.
    std::vector<std::uint8_t> row(5, 0);
    std::vector<std::uint8_t> deflated(64);
    // Goes in as the buffer's capacity and comes out as the compressed length, to which the vector
    // is then cut. 64 bytes is ample for 5 bytes of input.
    uLongf deflatedSize = deflated.size();
    compress(deflated.data(), &deflatedSize, row.data(), row.size());
    deflated.resize(deflatedSize);
    for (const auto& part : {chunk("IHDR", header), chunk("IDAT", deflated), chunk("IEND", {})}) {
        file.insert(file.end(), part.begin(), part.end());
    }
    return file;
}

}  // namespace kt8::gfx::testing
