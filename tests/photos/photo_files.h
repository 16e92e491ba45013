#pragma once
// PNG files for the photo tests through libpng's own simplified API, independent of the
// platform's encoder and decoder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace photos_test {

struct RGBAImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // straight, row by row
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
};

using ColourRule = std::function<std::uint32_t(int x, int y)>;  // 0xRRGGBB, opaque
bool writeRGBPNG(const std::filesystem::path& file, int width, int height, const ColourRule& colour);
std::optional<RGBAImage> readPNG(const std::filesystem::path& file);

}  // namespace photos_test
