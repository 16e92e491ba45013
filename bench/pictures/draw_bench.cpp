// Drawing a 12-megapixel photo turned by 7.5 degrees, the two ways the app asks for it: the
// upright photo onto a whole canvas at once, and the photo as stored (a quarter turn away)
// into a small scratch bitmap a band of rows at a time. The second steps down source columns
// along every target row, so it shows what the walk through memory costs over the first.
// Compare the two by their pixel rates (items per second, against the wall clock: the drawing
// runs on every core).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "platform/graphics/bitmap_draw.h"

namespace kt8::gfx {
namespace {

constexpr int kLong = 4000, kShort = 3000;
// The canvas that holds the upright photo turned by 7.5 degrees, and the window in its middle
// that the scratch bands go down.
constexpr int kCanvasWidth = 4357, kCanvasHeight = 3496;
constexpr int kWindowWidth = 3333, kWindowHeight = 2812;
constexpr int kBandRows = 64;
const double kAngle = 7.5 * M_PI / 180;

// An opaque photo-like bitmap: smooth gradients with fine texture.
Bitmap photo(int width, int height) {
    Bitmap bitmap = *Bitmap::create(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = bitmap.argbRow(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t r = x * 255 / width, g = y * 255 / height, b = (x * 7 + y * 13) & 0x3F;
            row[x] = 0xFF000000 | r << 16 | g << 8 | b;
        }
    }
    return bitmap;
}

AffineTransform then(const AffineTransform& first, const AffineTransform& second) {
    return {first.a * second.a + first.b * second.c,
            first.a * second.b + first.b * second.d,
            first.c * second.a + first.d * second.c,
            first.c * second.b + first.d * second.d,
            first.tx * second.a + first.ty * second.c + second.tx,
            first.tx * second.b + first.ty * second.d + second.ty};
}

// The upright photo's centre to the canvas's centre, turned by 7.5 degrees on the way.
AffineTransform uprightToCanvas() {
    const double c = std::cos(kAngle), s = std::sin(kAngle);
    const AffineTransform toOrigin{1, 0, 0, 1, -kLong / 2.0, -kShort / 2.0};
    const AffineTransform turn{c, s, -s, c, kCanvasWidth / 2.0, kCanvasHeight / 2.0};
    return then(toOrigin, turn);
}

void UprightOntoCanvas(benchmark::State& state) {
    const Bitmap source = photo(kLong, kShort);
    Bitmap canvas = *Bitmap::create(kCanvasWidth, kCanvasHeight);
    const AffineTransform map = uprightToCanvas();
    for (auto _ : state) {
        drawBitmapMapped(canvas, source, map);
        benchmark::DoNotOptimize(canvas.data());
    }
    state.SetItemsProcessed(state.iterations() * kCanvasWidth * kCanvasHeight);
}

void StoredInBands(benchmark::State& state) {
    const Bitmap source = photo(kShort, kLong);
    Bitmap band = *Bitmap::create(kWindowWidth, kBandRows);
    // Stored turned: a clockwise quarter turn makes it upright.
    const AffineTransform upright{0, 1, -1, 0, kLong, 0};
    const AffineTransform toWindow = then(upright, uprightToCanvas());
    const double left = (kCanvasWidth - kWindowWidth) / 2, top = (kCanvasHeight - kWindowHeight) / 2;
    std::int64_t rows = 0;
    for (auto _ : state) {
        for (int row = 0; row < kWindowHeight; row += kBandRows, rows += kBandRows) {
            drawBitmapMapped(band, source, then(toWindow, {1, 0, 0, 1, -left, -(top + row)}));
            benchmark::DoNotOptimize(band.data());
        }
    }
    state.SetItemsProcessed(rows * kWindowWidth);
}

BENCHMARK(UprightOntoCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StoredInBands)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kt8::gfx

BENCHMARK_MAIN();
