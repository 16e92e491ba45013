/*
 * Turns a colour function into an opaque PNG and reads a PNG back as RGBA bytes, using libpng's
 * png_image calls. Failures come back as false or an empty optional.
 */
#include "tests/photos/photo_files.h"

#include <png.h>

namespace photos_test {

bool writeRGBPNG(const std::filesystem::path& file, int width, int height, const ColourRule& colour) {
    png_image image{};
    // libpng checks the version, so it must be set on the zeroed struct before any call.
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            // Rows are packed without padding: in an 8-wide picture, pixel (2, 1) starts at byte
            // 30.
            std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
            p[0] = std::uint8_t(c >> 16);
            p[1] = std::uint8_t(c >> 8);
            p[2] = std::uint8_t(c);
        }
    return png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

std::optional<RGBAImage> readPNG(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0) return std::nullopt;
    // Must come after the header is read and before PNG_IMAGE_SIZE, which depends on the format.
    image.format = PNG_FORMAT_RGBA;
    RGBAImage out{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) return std::nullopt;
    return out;
}

}  // namespace photos_test
