// Writes the pictures the picture fuzzers start from, with libpng's and libjpeg's own writers:
//   fuzz_picture_seeds FOLDER
// makes FOLDER/png (every colour type and bit depth, plain and interlaced, with and without a
// transparent colour), FOLDER/jpeg (baseline in each colour sampling, grey, progressive,
// arithmetic, with restarts, under each EXIF orientation in either byte order, and cut short)
// and FOLDER/exif (start marker and EXIF segment alone, with the tag in the ways a file may hold
// it). Every picture is a few pixels of a gradient: small files whose every part matters.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Builds tiny pictures from tables of format variants and writes each to its own file. One sample
// formula feeds both encoders, so the same run gives the same pixels. Each encoder collects its
// file in memory, which lets the main function also save the first two thirds as a truncated seed.
// The EXIF payload builder serves twice: inside full JPEGs, and in bare marker files whose tag can
// have unusual types, counts and values. An encoder error ends the program with status 1.
constexpr int kWidth = 13;
constexpr int kHeight = 9;

// Replaces an existing file of that name. The folder must exist already, as opening the stream
// does not create it.
void save(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A sample of channel `c` at (x, y) on a scale of 0..max.
unsigned sample(int x, int y, int c, unsigned max) { return unsigned((x * 37 + y * 91 + c * 53) % 256) * max / 255; }

struct PNGKind {
    const char* name;
    int colorType;
    int bitDepth;
    // Asks for a tRNS chunk: one colour for grey and RGB, an alpha for each entry for a palette.
    bool transparentColour;
};

// libpng calls this for each piece of output, in file order. The pointer is the one given to
// png_set_write_fn, so that must be the address of a Bytes.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes writePNG(const PNGKind& kind, bool interlaced) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this has to be set before the calls below
    // that can fail.
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "cannot write the PNG seed %s\n", kind.name);
        std::exit(1);
    }
    png_set_write_fn(png, &out, appendToBytes, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, kind.bitDepth, kind.colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int entries = 1 << kind.bitDepth;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Red rises, green falls and blue wraps modulo 256. With one bit there are two entries,
        // (0, 255, 0) and (255, 0, 7). The divisor is at least 1, as the smallest depth is 1.
        for (int i = 0; i < entries; ++i) {
            palette.push_back(
                {png_byte(i * 255 / (entries - 1)), png_byte(255 - i * 255 / (entries - 1)), png_byte(i * 7)});
            // Collected for every palette but written only when the kind asks for transparency. It
            // runs from 0 for the first entry to 255 for the last.
            paletteAlpha.push_back(png_byte(i * 255 / (entries - 1)));
        }
        png_set_PLTE(png, info, palette.data(), entries);
    }
    if (kind.transparentColour) {
        png_color_16 colour{};
        // The formula gives 0 at the origin, so in the grey picture the top left pixel is one that
        // turns transparent. For palettes libpng uses the alpha array instead of this colour.
        colour.gray = colour.red = colour.green = colour.blue = png_uint_16(sample(0, 0, 0, (1u << kind.bitDepth) - 1));
        png_set_tRNS(png, info, paletteAlpha.empty() ? nullptr : paletteAlpha.data(), int(paletteAlpha.size()),
                     &colour);
    }
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>(kind.name);
    png_set_text(png, info, &text, 1);
    png_set_gAMA(png, info, 0.45455);
    // Writes the chunks that precede the pixels, so the palette, transparency, text and gamma must
    // all be set by now.
    png_write_info(png, info);
    if (kind.bitDepth == 16) png_set_swap(png);
    const int channels = png_get_channels(png, info);
    // For a palette the sample is an index, and this keeps it inside the table: at 4 bits the
    // largest is 15.
    const unsigned max = kind.colorType == PNG_COLOR_TYPE_PALETTE ? unsigned(entries - 1) : (1u << kind.bitDepth) - 1;
    // The row size comes from libpng and covers packed pixels: 13 one-bit pixels take 2 bytes.
    // Rows start zeroed, which the OR below relies on.
    std::vector<std::vector<png_byte>> rows(kHeight, std::vector<png_byte>(png_get_rowbytes(png, info)));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < channels; ++c) {
                const unsigned value = sample(x, y, c, max);
                const int index = x * channels + c;
                if (kind.bitDepth == 16) {
                    rows[y][2 * index] = png_byte(value);  // swapped to big-endian by libpng
                    rows[y][2 * index + 1] = png_byte(value >> 8);
                } else if (kind.bitDepth == 8) {
                    rows[y][index] = png_byte(value);
                } else {
                    const int perByte = 8 / kind.bitDepth;
                    // The leftmost sample goes in the highest bits. At 2 bits, index 5 is the
                    // second of four in byte 1, so the shift is 8 - 2 * 2 = 4.
                    const int shift = 8 - kind.bitDepth * (index % perByte + 1);
                    rows[y][index / perByte] |= png_byte(value << shift);
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // Takes whole rows for interlaced pictures too, as libpng makes the Adam7 passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The defaults describe a baseline 4:2:0 colour picture without EXIF, so a table row names only
// what differs, up to its last changed field.
struct JPEGKind {
    std::string name;
    J_COLOR_SPACE colourSpace = JCS_YCbCr;
    // The first channel's sampling factors against the colour's: 2 and 2 for 4:2:0.
    int lumaAcross = 2;
    // With 2 across, 1 here gives 4:2:2; 1 for both gives 4:4:4. Grey pictures ignore both
    // factors.
    int lumaDown = 2;
    bool progressive = false;
    bool arithmetic = false;
    int restartRows = 0;
    int exifOrientation = 0;  // 0: no EXIF segment
    // Big-endian EXIF when true. It matters only with a nonzero orientation.
    bool motorola = false;
};

// The base must stay the first member: libjpeg keeps a pointer to it, and jumpOut casts that
// pointer back to the whole struct.
struct JPEGFailure {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that its error_exit never returns, so this leaves by a jump to the setjmp in
// writeJPEG.
[[noreturn]] void jumpOut(j_common_ptr info) { std::longjmp(reinterpret_cast<JPEGFailure*>(info->err)->jump, 1); }

// The EXIF payload of an APP1 segment: a TIFF header and IFD0 with the orientation tag.
Bytes exifPayload(int orientation, bool motorola, int type = 3, int count = 1, bool nextIFD = false) {
    // The tag 0x0112 becomes 01 12 when motorola is set and 12 01 otherwise.
    const auto u16 = [&](unsigned v) {
        return motorola ? Bytes{png_byte(v >> 8), png_byte(v)} : Bytes{png_byte(v), png_byte(v >> 8)};
    };
    const auto u32 = [&](unsigned v) {
        return motorola ? Bytes{png_byte(v >> 24), png_byte(v >> 16), png_byte(v >> 8), png_byte(v)}
                        : Bytes{png_byte(v), png_byte(v >> 8), png_byte(v >> 16), png_byte(v >> 24)};
    };
    Bytes out{'E', 'x', 'i', 'f', 0, 0};
    const auto append = [&](const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); };
    append(motorola ? Bytes{'M', 'M', 0, 42} : Bytes{'I', 'I', 42, 0});
    // Offsets count from the byte order mark, not from "Exif". The mark, the 42 and this offset
    // take 8 bytes, so IFD0 follows directly.
    append(u32(8));
    append(u16(1));
    append(u16(0x0112));
    append(u16(unsigned(type)));
    append(u32(unsigned(count)));
    // The value field is always 4 bytes. A SHORT (type 3) sits in its first two, and the next line
    // pads the rest; the other types fill it whole.
    append(type == 3 ? u16(unsigned(orientation)) : u32(unsigned(orientation)));
    if (type == 3) append(u16(0));
    // IFD1 right after IFD0, holding the orientation again, as a camera's thumbnail IFD may.
    append(u32(nextIFD ? 8 + 2 + 12 + 4 : 0));
    if (nextIFD) {
        append(u16(1));
        append(u16(0x0112));
        append(u16(3));
        append(u32(1));
        append(u16(unsigned(orientation)));
        append(u16(0));
        append(u32(0));
    }
    return out;
}

Bytes writeJPEG(const JPEGKind& kind) {
    JPEGFailure failure{};
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&failure.base);
    // Set after jpeg_std_error, which fills in every handler and would overwrite this one.
    failure.base.error_exit = jumpOut;
    // Starting from null makes jpeg_mem_dest allocate with malloc, so the memory is freed with
    // std::free below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(failure.jump)) {
        std::fprintf(stderr, "cannot write the JPEG seed %s\n", kind.name.c_str());
        std::exit(1);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    const bool grey = kind.colourSpace == JCS_GRAYSCALE;
    // 26 by 18 pixels is more than one 16 by 16 block of 4:2:0 each way. That gives two block rows
    // for restarts to separate, and partly filled edges.
    info.image_width = kWidth * 2;
    info.image_height = kHeight * 2;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    // Resets the sampling factors, so the kind's own are put in afterwards. It also has to come
    // before the progressive scan script, which depends on the components.
    jpeg_set_colorspace(&info, kind.colourSpace);
    if (!grey) {
        info.comp_info[0].h_samp_factor = kind.lumaAcross;
        info.comp_info[0].v_samp_factor = kind.lumaDown;
    }
    jpeg_set_quality(&info, 85, TRUE);
    info.arith_code = kind.arithmetic ? TRUE : FALSE;
    info.restart_in_rows = kind.restartRows;
    if (kind.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (kind.exifOrientation != 0) {
        const Bytes exif = exifPayload(kind.exifOrientation, kind.motorola);
        // Extra markers belong between jpeg_start_compress and the first scanline.
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
    }
    std::vector<JSAMPLE> row(info.image_width * unsigned(info.input_components));
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        for (JDIMENSION x = 0; x < info.image_width; ++x)
            for (int c = 0; c < info.input_components; ++c)
                row[x * unsigned(info.input_components) + unsigned(c)] =
                    JSAMPLE(sample(int(x), int(info.next_scanline), c, 255));
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    // Flushes the last bytes and stores the final buffer address and size, so neither may be read
    // before this.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The start marker and one APP1 segment, nothing else: all the orientation reader looks at.
Bytes exifAlone(const Bytes& payload) {
    // The length field counts its own two bytes: a 32-byte payload gives 34, stored as 00 22.
    const std::size_t length = payload.size() + 2;
    Bytes out{0xFF, 0xD8, 0xFF, 0xE1, png_byte(length >> 8), png_byte(length)};
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_picture_seeds FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    // Made up front because save needs them; folders that already exist are left as they are.
    for (const char* kind : {"png", "jpeg", "exif"}) fs::create_directories(folder / kind);

    const PNGKind pngKinds[] = {
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false},
        {"grey2", PNG_COLOR_TYPE_GRAY, 2, false},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4, false},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16, false},
        {"grey8-trns", PNG_COLOR_TYPE_GRAY, 8, true},
        {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, false},
        {"rgb8-trns", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
        {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false},
        {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false},
        {"palette8-trns", PNG_COLOR_TYPE_PALETTE, 8, true},
    };
    for (const PNGKind& kind : pngKinds) {
        for (const bool interlaced : {false, true}) {
            const Bytes png = writePNG(kind, interlaced);
            const std::string name = std::string(kind.name) + (interlaced ? "-interlaced" : "");
            save(folder / "png" / (name + ".png"), png);
            // Only plain 8-bit kinds get a truncated copy.
            if (!interlaced && kind.bitDepth == 8)
                save(folder / "png" / (name + "-cut.png"), Bytes(png.begin(), png.begin() + long(png.size() * 2 / 3)));
        }
    }

    std::vector<JPEGKind> jpegKinds = {
        {"baseline-420"},
        {"baseline-422", JCS_YCbCr, 2, 1},
        {"baseline-444", JCS_YCbCr, 1, 1},
        {"grey", JCS_GRAYSCALE},
        {"rgb", JCS_RGB, 1, 1},
        {"progressive", JCS_YCbCr, 2, 2, true},
        {"arithmetic", JCS_YCbCr, 2, 2, false, true},
        {"arithmetic-progressive", JCS_YCbCr, 2, 2, true, true},
        {"restarts", JCS_YCbCr, 2, 2, false, false, 1},
    };
    // Eight orientations in two byte orders add 16 kinds.
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const bool motorola : {false, true})
            jpegKinds.push_back({"exif" + std::to_string(orientation) + (motorola ? "-mm" : "-ii"), JCS_YCbCr, 2, 2,
                                 false, false, 0, orientation, motorola});
    for (const JPEGKind& kind : jpegKinds) {
        const Bytes jpeg = writeJPEG(kind);
        save(folder / "jpeg" / (kind.name + ".jpg"), jpeg);
        // The EXIF kinds share the baseline coding, so they get no truncated copy.
        if (kind.exifOrientation == 0)
            save(folder / "jpeg" / (kind.name + "-cut.jpg"),
                 Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 2 / 3)));
    }

    // 0 and 9 lie just outside the valid 1 to 8. Here 0 is written as a tag value, unlike in
    // JPEGKind, where it leaves the segment out.
    for (int orientation = 0; orientation <= 9; ++orientation)
        for (const bool motorola : {false, true})
            save(folder / "exif" / ("orientation" + std::to_string(orientation) + (motorola ? "-mm" : "-ii") + ".jpg"),
                 exifAlone(exifPayload(orientation, motorola)));
    // The orientation as a LONG, whose value fills all 4 bytes.
    save(folder / "exif" / "long.jpg", exifAlone(exifPayload(6, false, 4)));
    save(folder / "exif" / "ascii.jpg", exifAlone(exifPayload(6, true, 2)));
    // A count of 2 makes the padding the second value, so the field reads 6, 0.
    save(folder / "exif" / "two-values.jpg", exifAlone(exifPayload(6, false, 3, 2)));
    save(folder / "exif" / "second-ifd.jpg", exifAlone(exifPayload(8, true, 3, 1, true)));
    return 0;
}
