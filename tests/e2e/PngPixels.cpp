/*
 * Decodes a whole PNG into one RGBA buffer, which the samplers read and return as doubles for the
 * colour comparisons. Blending goes through the clamped lookup, so samples past an edge repeat the
 * edge pixel.
 */
#include "tests/e2e/PngPixels.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kt8::test {

std::optional<PngPixels> PngPixels::read(const std::filesystem::path& file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
    // Set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format.
    image.format = PNG_FORMAT_RGBA;
    PngPixels pixels;
    pixels.width_ = static_cast<int>(image.width);
    pixels.height_ = static_cast<int>(image.height);
    pixels.rgba_.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 means rows without padding, as the index in at() assumes.
    if (!png_image_finish_read(&image, nullptr, pixels.rgba_.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

Rgba PngPixels::at(int x, int y) const {
    const auto column = static_cast<std::size_t>(std::clamp(x, 0, width_ - 1));
    const auto row = static_cast<std::size_t>(std::clamp(y, 0, height_ - 1));
    const std::uint8_t* p = &rgba_[(row * static_cast<std::size_t>(width_) + column) * 4];
    return {double(p[0]), double(p[1]), double(p[2]), double(p[3])};
}

Rgba PngPixels::filledTo(int width, int height, int x, int y) const {
    // The larger ratio leaves no gap: 100 by 50 filling 100 by 100 scales by 2, cutting 50 off
    // each side, so x = 0 gives u = 50.5 / 2 - 0.5 = 24.75, a quarter of column 24 and three
    // quarters of column 25.
    const double scale = std::max(double(width) / width_, double(height) / height_);
    const double u = (x + 0.5 - (width - width_ * scale) / 2) / scale - 0.5;
    const double v = (y + 0.5 - (height - height_ * scale) / 2) / scale - 0.5;
    // A plain cast would turn -0.25 into 0 and make a weight negative; floor gives -1 and a
    // fraction of 0.75.
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const double fx = u - x0, fy = v - y0;
    const Rgba corners[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
    const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    Rgba out;
    for (int i = 0; i < 4; ++i) {
        out.r += corners[i].r * weights[i];
        out.g += corners[i].g * weights[i];
        out.b += corners[i].b * weights[i];
        out.a += corners[i].a * weights[i];
    }
    return out;
}

double colourDistance(const Rgba& one, const Rgba& other) {
    // Alpha is left out.
    return std::max({std::abs(one.r - other.r), std::abs(one.g - other.g), std::abs(one.b - other.b)});
}

double meanColourDifference(const Rgba& one, const Rgba& other) {
    return (std::abs(one.r - other.r) + std::abs(one.g - other.g) + std::abs(one.b - other.b)) / 3;
}

}  // namespace kt8::test
