#pragma once
// A PNG read back through libpng's own simplified reader, apart from the platform's codecs, so
// that what the device wrote is judged by a decoder it did not bring.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace kt8::test {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // 0 to 255
};

class PngPixels {
public:
    // Nothing for a file that is missing or not a PNG.
    static std::optional<PngPixels> read(const std::filesystem::path& file);

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel at (x, y); a point outside takes the nearest pixel of the edge.
    Rgba at(int x, int y) const;
    // The picture covering a `width` by `height` area in its proportions, centred and cut to it,
    // sampled at the centre of that area's pixel (x, y) by blending the four nearest pixels.
    Rgba filledTo(int width, int height, int x, int y) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

// The largest of the three colour differences.
double colourDistance(const Rgba& one, const Rgba& other);
// The mean of the three colour differences.
double meanColourDifference(const Rgba& one, const Rgba& other);

}  // namespace kt8::test
