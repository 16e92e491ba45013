#include "bench/CameraPhoto.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/deviceimage/SamplePhotos.h"
#include "platform/graphics/jpeg_codec.h"

namespace kt8::bench {

namespace {

constexpr int kCameraOrientation = 6;
constexpr int kCameraQuality = 92;

// A fixed sequence, so the file, and with it the work of decoding it, is the same every run.
struct Random {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 32);
    }
    // Roughly normal, mean 0, deviation 1: the sum of four uniforms, rescaled.
    double normal() {
        double sum = 0;
        for (int i = 0; i < 4; ++i) sum += (next() & 0xFFFF) / 65535.0;
        return (sum - 2.0) * 1.732;
    }
};

// Lattice noise in 0..1 from a hash of the cell corners, smoothly interpolated: leaves and weave
// at a scale of a few pixels.
double hash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double latticeNoise(double x, double y) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = hash(x0, y0) + (hash(x0 + 1, y0) - hash(x0, y0)) * sx;
    const double bottom = hash(x0, y0 + 1) + (hash(x0 + 1, y0 + 1) - hash(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

std::uint32_t channel(double value) { return static_cast<std::uint32_t>(std::clamp(std::lround(value), 0L, 255L)); }

// Texture strongest low in the frame (ground, foliage) and faint in the sky; noise everywhere,
// a little stronger in the dark, as a sensor's is.
void addTextureAndNoise(gfx::Bitmap& scene) {
    Random random;
    const int w = scene.width(), h = scene.height();
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = scene.argbRow(y);
        const double texture = 10 + 40 * std::clamp((double(y) / h - 0.3) / 0.4, 0.0, 1.0);
        for (int x = 0; x < w; ++x) {
            const double detail = latticeNoise(x / 2.3, y / 2.1) * 0.6 + latticeNoise(x / 7.0, y / 5.0) * 0.4 - 0.5;
            const double weave = ((x / 3 + y / 3) & 1) ? 4.0 : -4.0;
            const std::uint32_t pixel = row[x];
            const double r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            const double light = (r + g + b) / 765.0;
            const double grain = 3.0 + 3.0 * (1.0 - light);
            const double shade = detail * texture + weave;
            row[x] = 0xFF000000u | channel(r + shade + grain * random.normal()) << 16 |
                     channel(g + shade * 1.1 + grain * random.normal()) << 8 |
                     channel(b + shade * 0.8 + grain * random.normal());
        }
    }
}

}  // namespace

std::vector<std::uint8_t> cameraPhotoJPEG(int width, int height) {
    std::optional<gfx::Bitmap> scene = drawSampleScene(width, height);
    if (!scene) return {};
    addTextureAndNoise(*scene);
    const std::optional<gfx::Bitmap> stored = storedForOrientation(*scene, kCameraOrientation);
    return stored ? gfx::encodeJPEG(*stored, kCameraQuality, kCameraOrientation) : std::vector<std::uint8_t>{};
}

}  // namespace kt8::bench
