#include <algorithm>
#include <climits>
#include <memory>
#include <libexif/exif-data.h>

#include "platform/graphics/jpeg_codec.h"

namespace kt8::gfx {

namespace {

struct ExifDataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

int readEXIFOrientation(std::span<const std::uint8_t> jpeg) {
    std::unique_ptr<ExifData, ExifDataRelease> exif(exif_data_new());
    if (!exif) {
        return 1;
    }
    // Only read what is there: libexif would otherwise fill in the tags the EXIF standard requires.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // The APP1 segment sits near the start; libexif takes at most an unsigned int of input.
    const auto length = static_cast<unsigned int>(std::min<std::size_t>(jpeg.size(), UINT_MAX));
    exif_data_load_data(exif.get(), jpeg.data(), length);
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->data == nullptr ||
        entry->size < 2) {
        return 1;
    }
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

}  // namespace kt8::gfx
