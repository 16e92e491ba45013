// Any bytes as a picture of either kind, told apart by content as every app reads the keyboard's
// background picture and the picker reads the album's photos.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = kt8::gfx::decodeImage({data, size});
    if (!decoded) {
        // The message for a person must be there whatever the bytes.
        if (kt8::gfx::whyNotDecodable({data, size}).empty()) std::abort();
        return 0;
    }
    const kt8::gfx::Bitmap& bitmap = decoded->bitmap;
    if (!kt8::gfx::Bitmap::sizeIsAllowed(bitmap.width(), bitmap.height())) std::abort();
    if (decoded->exifOrientation < 1 || decoded->exifOrientation > 8) std::abort();
    // Premultiplied: no colour exceeds its alpha.
    for (int y = 0; y < bitmap.height(); y += 1 + bitmap.height() / 64) {
        const std::uint32_t* row = bitmap.argbRow(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint32_t alpha = row[x] >> 24;
            if (((row[x] >> 16) & 0xFF) > alpha || ((row[x] >> 8) & 0xFF) > alpha || (row[x] & 0xFF) > alpha)
                std::abort();
        }
    }
    return 0;
}
