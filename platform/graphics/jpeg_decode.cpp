#include <bit>
#include <climits>
#include <memory>
#include <turbojpeg.h>

#include "platform/graphics/jpeg_codec.h"

namespace kt8::gfx {

namespace {

struct DecompressorRelease {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// The working pixel is a native-endian 0xAARRGGBB word; TurboJPEG names formats by byte order
// and sets the filler byte of its "A" formats to opaque.
constexpr TJPF workingPixelFormat() {
    return std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
}

} // namespace

bool looksLikeJPEG(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<DecodedJPEG> decodeJPEG(std::span<const std::uint8_t> bytes) {
    // TurboJPEG takes the length as unsigned long; nothing real comes near that limit.
    if (!looksLikeJPEG(bytes) || bytes.size() > ULONG_MAX) {
        return std::nullopt;
    }
    std::unique_ptr<void, DecompressorRelease> decompressor(tjInitDecompress());
    if (!decompressor) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(decompressor.get(), bytes.data(), bytes.size(), &width, &height,
                            &subsampling, &colorspace) != 0 ||
        colorspace == TJCS_CMYK || colorspace == TJCS_YCCK ||
        !Bitmap::sizeIsAllowed(width, height)) {
        return std::nullopt;
    }
    std::optional<Bitmap> bitmap = Bitmap::createFilled(width, height, [&](Bitmap& pixels) {
        return tjDecompress2(decompressor.get(), bytes.data(), bytes.size(), pixels.data(), width, pixels.stride(),
                             height, workingPixelFormat(), TJFLAG_STOPONWARNING) == 0;
    });
    if (!bitmap) {
        return std::nullopt;
    }
    return DecodedJPEG{std::move(*bitmap), readEXIFOrientation(bytes)};
}

} // namespace kt8::gfx
