/*
 * Builds JPEG test pictures in memory with libjpeg, in any EXIF orientation and several scan
 * layouts. writeLargeJPEG works out the stored size, has storedRow colour one row for each half by
 * mapping stored positions to shown ones, then feeds those two rows to the compressor repeatedly.
 * Memory for pixels thus depends on the width alone, and the compressed file is returned as a
 * vector.
 */
#include "tests/graphics/large_jpeg.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace kt8::gfx::testing {

namespace {

// APP1 "Exif" with a little-endian TIFF header and IFD0 holding only the orientation.
std::vector<JOCTET> exifPayload(int orientation) {
    // The IFD offset of 8 counts from the "II" of the TIFF header, not from the start of the
    // payload.
    return {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 0x2A,
            0,    8,    0,   0,   0,  // header, IFD0 at 8
            1,    0,                  // one entry
            0x12, 0x01, 3,   0,   1, 0, 0,   0,   JOCTET(orientation),
            0,    0,    0,        // orientation, SHORT
            0,    0,    0,   0};  // no next IFD
}

// The writer only fails when the fixture itself is wrong, and then no test can go on.
[[noreturn]] void stopOnError(j_common_ptr info) {
    (*info->err->output_message)(info);
    // libjpeg does not expect error_exit to return, so the handler must end the process here.
    std::abort();
}

// One stored row, for a row in the top or bottom half of the stored picture.
std::vector<JSAMPLE> storedRow(const LargeJPEG& picture, int storedWidth, bool bottomHalf) {
    std::vector<JSAMPLE> row(static_cast<std::size_t>(storedWidth) * 3);
    // Sampling at pixel centres keeps clear of the 0.5 borders, as the width is even. Under
    // orientation 6, a top-half pixel at x = 0.1 shows at (0.75, 0.1), green, and one at x = 0.9
    // shows at (0.75, 0.9), blue.
    for (int x = 0; x < storedWidth; ++x) {
        const UnitPoint shown =
            shownFromStored(picture.exifOrientation, {(x + 0.5) / storedWidth, bottomHalf ? 0.75 : 0.25});
        const RGBA8 colour = picture.plain ? kLargeTopLeft : largeJPEGColourAt(shown.x, shown.y);
        row[3 * x] = colour.r;
        row[3 * x + 1] = colour.g;
        row[3 * x + 2] = colour.b;
    }
    return row;
}

}  // namespace

RGBA8 largeJPEGColourAt(double x, double y) {
    if (y >= 0.5) return kLargeBottom;
    return x < 0.5 ? kLargeTopLeft : kLargeTopRight;
}

UnitPoint shownFromStored(int exifOrientation, UnitPoint s) {
    switch (exifOrientation) {
    case 2: return {1 - s.x, s.y};
    case 3: return {1 - s.x, 1 - s.y};
    case 4: return {s.x, 1 - s.y};
    case 5: return {s.y, s.x};
    case 6: return {1 - s.y, s.x};
    case 7: return {1 - s.y, 1 - s.x};
    case 8: return {s.y, 1 - s.x};
    default: return s;
    }
}

std::vector<std::uint8_t> writeLargeJPEG(const LargeJPEG& picture) {
    // Orientations 5 to 8 swap the axes, so 9000 x 12000 shown under 6 is stored as 12000 x 9000.
    const bool sideways = picture.exifOrientation >= 5;
    const int storedWidth = sideways ? picture.height : picture.width;
    const int storedHeight = sideways ? picture.width : picture.height;
    const std::vector<JSAMPLE> top = storedRow(picture, storedWidth, false);
    const std::vector<JSAMPLE> bottom = storedRow(picture, storedWidth, true);

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_compress, which can itself report
    // errors; error_exit is replaced afterwards because jpeg_std_error fills in the defaults.
    info.err = jpeg_std_error(&errors);
    errors.error_exit = stopOnError;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(storedWidth);
    info.image_height = static_cast<JDIMENSION>(storedHeight);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // This reads in_color_space, so that is set before; it also resets the coding and scan
    // choices, so those come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    info.arith_code = picture.arithmetic ? TRUE : FALSE;
    // Declared out here because libjpeg keeps a pointer to the script until compression finishes.
    // The pointer is taken after the last push_back, since growth moves the data.
    std::vector<jpeg_scan_info> script;
    if (picture.scans == LargeJPEG::Scans::Progressive) jpeg_simple_progression(&info);
    if (picture.scans == LargeJPEG::Scans::EachCoefficient) {
        // One scan carries the first coefficient of all three components, then 3 * 63 scans carry
        // one coefficient each: 190 in total.
        script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
        for (int component = 0; component < 3; ++component)
            for (int k = 1; k < DCTSIZE2; ++k) script.push_back({1, {component, 0, 0, 0}, k, k, 0, 0});
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    // Markers must go between jpeg_start_compress and the first row. Orientation 1 needs none, as
    // a file without the tag is shown as stored.
    if (picture.exifOrientation != 1) {
        const std::vector<JOCTET> exif = exifPayload(picture.exifOrientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned int>(exif.size()));
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(info.next_scanline < info.image_height / 2 ? top.data() : bottom.data());
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // libjpeg allocated out with malloc and sets the final size on finishing, so the copy comes
    // after that and the buffer is freed here.
    std::vector<std::uint8_t> file(out, out + size);
    std::free(out);
    return file;
}

}  // namespace kt8::gfx::testing
