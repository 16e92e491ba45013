// The EXIF orientation tag as the JPEG decoder reads it: from the whole file as it is, and from
// the bytes as the payload of an APP1 "Exif" segment right after the start marker, so that
// mutations land in the TIFF structure the tag lives in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/jpeg_codec.h"

namespace {

void expectAnOrientation(const std::vector<std::uint8_t>& bytes) {
    const int orientation = kt8::gfx::readEXIFOrientation(bytes);
    if (orientation < 1 || orientation > 8) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    expectAnOrientation({data, data + size});
    // A segment's length counts itself and holds at most 65535.
    const std::size_t payload = std::min<std::size_t>(size, 65535 - 2 - 6);
    const std::size_t length = payload + 2 + 6;
    std::vector<std::uint8_t> jpeg{
        0xFF, 0xD8, 0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 'E', 'x',
        'i',  'f',  0,    0};
    jpeg.insert(jpeg.end(), data, data + payload);
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    expectAnOrientation(jpeg);
    return 0;
}
