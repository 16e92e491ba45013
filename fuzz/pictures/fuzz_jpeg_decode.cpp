// Any bytes as a JPEG. A JPEG decodes at the size its header calls for, and the album's check at
// the smallest scale (which the picker's full decode must then agree with) says yes or no alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kt8::gfx;
    const auto whole = decodeJPEG({data, size});
    const auto smallest = decodeJPEG({data, size}, 1);
    if (whole.has_value() != smallest.has_value()) std::abort();
    if (!whole) return 0;
    const auto header = readJPEGSize({data, size});
    if (!header) std::abort();
    const PixelSize expected = jpegDecodedSize(*header);
    if (whole->bitmap.width() != expected.width || whole->bitmap.height() != expected.height) std::abort();
    if (whole->exifOrientation != smallest->exifOrientation) std::abort();
    return 0;
}
