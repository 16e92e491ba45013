// The settings app's picture work on a 12-megapixel photo, next to TurboJPEG's own decode of
// the same file as the floor that decoding cannot beat.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>
#include <turbojpeg.h>

#include "app/CropImage/UIImage+Rotation.h"
#include "app/IMageSelecetViewController.h"

namespace {

// Times four jobs on one synthetic photo, built in memory on first use and shared by them all.
// TurboJPEG's bare decode comes first, then the app's decode of the same bytes. The orientation
// fix and the 7.5 degree turn decode once before their loops, so only the picture work is timed.
// Loops that make framework objects open a pool on every pass.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A camera-like JPEG: 4:2:0, quality 90, smooth gradients with fine texture, EXIF value 6
// (stored turned, shown upright by a clockwise quarter turn).
const std::vector<std::uint8_t>& photoJPEG() {
    // Built by the first call and kept until exit. TurboJPEGDecode asks for it before its loop, so
    // the encoding stays out of that timing.
    static const std::vector<std::uint8_t> jpeg = [] {
        std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
                p[0] = std::uint8_t(x * 255 / kWidth);
                p[1] = std::uint8_t(y * 255 / kHeight);
                p[2] = std::uint8_t((x * 7 + y * 13) & 0x3F);
            }
        tjhandle compressor = tjInitCompress();
        // A null pointer makes TurboJPEG allocate the output itself, which is why tjFree releases
        // it below.
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(compressor, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
        // SOI, then an APP1 "Exif" segment whose IFD0 holds orientation 6 (little-endian TIFF).
        std::vector<std::uint8_t> file{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f',  0,    0, 'I',
                                       'I',  42,   0,    8,    0,    0,    0,   1,   0,   0x12, 0x01, 3, 0,
                                       1,    0,    0,    0,    6,    0,    0,   0,   0,   0,    0,    0};
        file.reserve(file.size() + size);
        // The encoder's own two-byte start marker is skipped, since the bytes above already begin
        // with one.
        file.insert(file.end(), out + 2, out + size);
        tjFree(out);
        tjDestroy(compressor);
        return file;
    }();
    return jpeg;
}

UIImage* decodePhoto() { return UIImage::imageWithData(NSData::dataWithBytes(photoJPEG())); }

void TurboJPEGDecode(benchmark::State& state) {
    const auto& jpeg = photoJPEG();
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    tjhandle decompressor = tjInitDecompress();
    for (auto _ : state) {
        tjDecompress2(decompressor, jpeg.data(), jpeg.size(), pixels.data(), kWidth, 0, kHeight, TJPF_BGRA, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(decompressor);
}

void DecodePhoto(benchmark::State& state) {
    for (auto _ : state) {
        // Drained at the end of the pass, inside the timed region, so that freeing counts and
        // pictures do not pile up from pass to pass.
        NSAutoreleasePool pool;
        benchmark::DoNotOptimize(decodePhoto());
    }
}

void FixOrientation(benchmark::State& state) {
    // Holds the source photo across all passes, while the inner pool empties after each one.
    NSAutoreleasePool outer;
    UIImage* photo = decodePhoto();
    Ref<IMageSelecetViewController> screen = adopt(IMageSelecetViewController::alloc());
    for (auto _ : state) {
        NSAutoreleasePool pool;
        benchmark::DoNotOptimize(screen->fixOrientation(photo));
    }
}

void RotateBy7Point5Degrees(benchmark::State& state) {
    NSAutoreleasePool outer;
    UIImage* photo = UIImage::imageWithCGImage(decodePhoto()->CGImage());
    for (auto _ : state) {
        NSAutoreleasePool pool;
        // 7.5 * pi / 180 is 0.1309 to four places.
        benchmark::DoNotOptimize(imageRotatedByRadians(photo, 0.1309f));
    }
}

BENCHMARK(TurboJPEGDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(FixOrientation)->Unit(benchmark::kMillisecond);
BENCHMARK(RotateBy7Point5Degrees)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
