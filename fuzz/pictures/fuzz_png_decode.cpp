// Any bytes as a PNG. What decodes must survive a trip through the encoder exactly, and what is
// refused as too large must have a header that says so.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/png_codec.h"

namespace {

// Above this, the trip through the encoder costs more than it finds.
constexpr std::int64_t kMostPixelsToRoundTrip = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kt8::gfx;
    PNGDecodeError why{};
    const auto bitmap = decodePNG({data, size}, &why);
    const auto header = readPNGSize({data, size});
    if (!bitmap) {
        if (why == PNGDecodeError::TooLarge && (!header || Bitmap::sizeIsAllowed(header->width, header->height))) {
            std::abort();
        }
        return 0;
    }
    if (!header || header->width != bitmap->width() || header->height != bitmap->height()) std::abort();
    if (std::int64_t{bitmap->width()} * bitmap->height() > kMostPixelsToRoundTrip) return 0;
    const auto again = decodePNG(encodePNG(*bitmap, 1));
    if (!again || !(*again == *bitmap)) std::abort();
    return 0;
}
