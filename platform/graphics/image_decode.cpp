#include "platform/graphics/image_decode.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/foundation/RegularFile.h"
#include "platform/graphics/jpeg_codec.h"
#include "platform/graphics/png_codec.h"

namespace kt8::gfx {

namespace {

constexpr std::array<std::uint8_t, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A JPEG within the bitmap limits is far smaller than this; a larger file is not read at all.
constexpr long maxJPEGFileBytes = 256L << 20;

bool looksLikePNG(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= pngSignature.size() &&
           std::equal(pngSignature.begin(), pngSignature.end(), bytes.begin());
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::optional<DecodedImage> fromPNG(std::optional<Bitmap> bitmap) {
    if (!bitmap) {
        return std::nullopt;
    }
    return DecodedImage{std::move(*bitmap), 1};
}

std::optional<DecodedImage> fromJPEG(std::optional<DecodedJPEG> jpeg) {
    if (!jpeg) {
        return std::nullopt;
    }
    return DecodedImage{std::move(jpeg->bitmap), jpeg->exifOrientation};
}

std::optional<std::vector<std::uint8_t>> readSmallFile(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return std::nullopt;
    }
    const long size = std::ftell(file);
    if (size < 0 || size > maxJPEGFileBytes || std::fseek(file, 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<DecodedImage> decodeImage(std::span<const std::uint8_t> bytes) {
    if (looksLikePNG(bytes)) {
        return fromPNG(decodePNG(bytes));
    }
    return fromJPEG(decodeJPEG(bytes));
}

std::optional<DecodedImage> decodeImageFile(const std::filesystem::path& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(openRegularFileStream(path));
    if (file == nullptr) {
        return std::nullopt;
    }
    std::array<std::uint8_t, pngSignature.size()> start{};
    const std::span<const std::uint8_t> head(start.data(),
                                             std::fread(start.data(), 1, start.size(), file.get()));
    if (looksLikePNG(head)) {
        // PNG files are streamed rather than held whole.
        return fromPNG(decodePNGFile(path));
    }
    if (!looksLikeJPEG(head)) {
        return std::nullopt;
    }
    const auto bytes = readSmallFile(file.get());
    if (!bytes) {
        return std::nullopt;
    }
    return fromJPEG(decodeJPEG(*bytes));
}

} // namespace kt8::gfx
