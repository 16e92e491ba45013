/*
 * Decodes a PNG or JPEG picture from memory or a file, telling the format by the leading bytes and
 * not by the file's name. The file path opens a descriptor, looks at its start and picks a
 * decoder; both formats then end in one result type that pairs the bitmap with an orientation. A
 * separate function words the reason why bytes cannot be decoded.
 */
#include "platform/graphics/image_decode.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RegularFile.h"
#include "platform/graphics/jpeg_codec.h"
#include "platform/graphics/png_codec.h"
#include "platform/graphics/png_format.h"

namespace kt8::gfx {

namespace {

constexpr long maxJPEGFileBytes = static_cast<long>(kMostPictureFileBytes);

std::string sizeInWords(PixelSize size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
}

bool looksLikePNG(std::span<const std::uint8_t> bytes) {
    // The length test comes first, as std::equal would otherwise read past the end of short input.
    return bytes.size() >= kPNGSignature.size() &&
           std::equal(kPNGSignature.begin(), kPNGSignature.end(), bytes.begin());
}

std::optional<DecodedImage> fromPNG(std::optional<Bitmap> bitmap) {
    if (!bitmap) {
        return std::nullopt;
    }
    // PNG pictures are reported with orientation 1, the upright one.
    return DecodedImage{std::move(*bitmap), 1};
}

std::optional<DecodedImage> fromJPEG(std::optional<DecodedJPEG> jpeg) {
    if (!jpeg) {
        return std::nullopt;
    }
    return DecodedImage{std::move(jpeg->bitmap), jpeg->exifOrientation};
}

std::optional<std::vector<std::uint8_t>> readSmallFile(int fd) {
    struct stat info {};
    // The size is checked before it decides an allocation; a negative one would turn huge in the
    // cast.
    if (::fstat(fd, &info) != 0 || info.st_size < 0 || info.st_size > maxJPEGFileBytes) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    if (!readFullyAt(fd, 0, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<DecodedImage> decodeImage(std::span<const std::uint8_t> bytes, int shorterSideAtLeast) {
    if (looksLikePNG(bytes)) {
        return fromPNG(decodePNG(bytes));
    }
    // Whatever lacks the PNG signature is left to the JPEG decoder to accept or refuse. The
    // requested shorter side reaches only that decoder.
    return fromJPEG(decodeJPEG(bytes, shorterSideAtLeast));
}

// The result begins with a verb, so the caller must put a subject before it. A picture whose size
// is allowed, or cannot be read, gets the general sentence at the end.
std::string whyNotDecodable(std::span<const std::uint8_t> bytes) {
    if (looksLikePNG(bytes)) {
        const auto size = readPNGSize(bytes);
        if (size && !Bitmap::sizeIsAllowed(size->width, size->height)) {
            return "is a PNG of " + sizeInWords(*size) + ", more than a picture may have (" +
                   std::to_string(BitmapLimits::maxSide) + " pixels a side and " +
                   std::to_string(BitmapLimits::maxPixels / 1'000'000) +
                   " megapixels at most), and a PNG cannot be read at a smaller size";
        }
    } else if (const auto size = readJPEGSize(bytes); size && !jpegSizeIsAllowed(*size)) {
        return "is a JPEG of " + sizeInWords(*size) + ", more than a JPEG may have (" +
               std::to_string(kMostJPEGPixels / 1'000'000) + " megapixels at most)";
    }
    return "is not a PNG or JPEG picture that can be read";
}

std::optional<DecodedImage> decodeImageFile(const std::filesystem::path& path, int shorterSideAtLeast) {
    const int fd = openRegularFile(path);
    if (fd < 0) {
        return std::nullopt;
    }
    // The result is held so that the descriptor is closed on success and failure alike;
    // decodeImageDescriptor leaves closing to its caller.
    std::optional<DecodedImage> decoded = decodeImageDescriptor(fd, shorterSideAtLeast);
    ::close(fd);
    return decoded;
}

std::optional<DecodedImage> decodeImageDescriptor(int fd, int shorterSideAtLeast) {
    std::array<std::uint8_t, kPNGSignature.size()> start{};
    if (!readFullyAt(fd, 0, start.data(), start.size())) {
        return std::nullopt;
    }
    if (looksLikePNG(start)) {
        // PNG files are streamed rather than held whole.
        return fromPNG(decodePNGDescriptor(fd));
    }
    // Asked before the file is read whole, so one of another kind costs only these few bytes.
    if (!looksLikeJPEG(start)) {
        return std::nullopt;
    }
    const auto bytes = readSmallFile(fd);
    if (!bytes) {
        return std::nullopt;
    }
    return fromJPEG(decodeJPEG(*bytes, shorterSideAtLeast));
}

}  // namespace kt8::gfx
