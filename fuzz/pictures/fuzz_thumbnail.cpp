// Any bytes as an album photo's thumbnail: decoded only as large as the square needs, then the
// middle square of its stored pixels, at the phone's 160 device pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/image_decode.h"
#include "platform/graphics/thumbnail.h"

namespace {

constexpr int kSide = 160;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto photo = kt8::gfx::decodeImage({data, size}, kSide);
    if (!photo) return 0;
    const auto square = kt8::gfx::squareThumbnail(photo->bitmap, kSide);
    if (!square || square->width() != kSide || square->height() != kSide) std::abort();
    return 0;
}
