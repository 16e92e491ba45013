// Save and pick of a 12-megapixel camera photo stored turned (EXIF orientation 6), framed with a
// pinch to 1.2 and a twist of 0.1309 radians (7.5 degrees). `kt8 crop` runs the image screen's
// own path; libvips and Pillow do the same steps: turn upright, rotate 7.5 degrees bilinearly
// onto a canvas that holds the whole turned photo, cut out the frame, write a PNG (each at its
// default compression). Times are wall times: libvips spreads its work over threads, and a
// person waits for the wall clock.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vips/vips.h>

#include "app/IMageSelecetViewController.h"
#include "bench/CameraPhoto.h"
#include "bench/crop/CropProcess.h"
#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/graphics/picture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using kt8::bench::kt8CropCommand;
using kt8::bench::runProgram;

// The same steps in Pillow; prints the seconds they took, without the interpreter's start.
constexpr const char* kPillowScript = R"(
import sys, time
from PIL import Image, ImageOps
mode, photo, out, w, h = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
start = time.perf_counter()
up = ImageOps.exif_transpose(Image.open(photo))
if mode == "save":
    turned = up.rotate(-7.5, resample=Image.BILINEAR, expand=True)
    left, top = (turned.width - w) // 2, (turned.height - h) // 2
    turned.crop((left, top, left + w, top + h)).save(out)
print(time.perf_counter() - start)
)";

struct Fixture {
    fs::path folder, photo, out;
    int cropWidth = 0, cropHeight = 0;  // of kt8's result; the others cut the same size
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// PNG width and height from its header.
std::pair<int, int> pngSize(const fs::path& file) {
    std::string bytes;
    if (!kt8::readWholeFile(file, 1 << 30, bytes) || bytes.size() < 24) return {0, 0};
    const auto be = [&](std::size_t at) {
        return int(std::uint8_t(bytes[at])) << 24 | int(std::uint8_t(bytes[at + 1])) << 16 |
               int(std::uint8_t(bytes[at + 2])) << 8 | int(std::uint8_t(bytes[at + 3]));
    };
    return {be(16), be(20)};
}

const Fixture& fixture() {
    static const Fixture made = [] {
        Fixture f;
        std::string pattern = (fs::temp_directory_path() / "kt8-bench-crop-XXXXXX").string();
        f.folder = ::mkdtemp(pattern.data());
        f.photo = f.folder / "camera.jpg";
        f.out = f.folder / "framed.png";
        const auto jpeg = kt8::bench::cameraPhotoJPEG(kt8::bench::kCameraPhotoWidth, kt8::bench::kCameraPhotoHeight);
        if (!kt8::atomicWriteFile(f.photo, jpeg) || runProgram(kt8CropCommand(f.photo, f.out)) != 0) std::abort();
        std::tie(f.cropWidth, f.cropHeight) = pngSize(f.out);
        return f;
    }();
    return made;
}

void SaveKt8Crop(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        const auto start = Clock::now();
        if (runProgram(kt8CropCommand(f.photo, f.out)) != 0) state.SkipWithError("kt8 crop failed");
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

// Unreferences every image it was given when it goes.
struct VipsImages {
    std::vector<VipsImage*> held;
    VipsImage* operator<<(VipsImage* image) { return held.emplace_back(image); }
    ~VipsImages() {
        for (VipsImage* image : held)
            if (image) g_object_unref(image);
    }
};

bool vipsPick(const Fixture& f, VipsImages& images, VipsImage** upright) {
    VipsImage* in = images << vips_image_new_from_file(f.photo.c_str(), nullptr);
    return in && vips_autorot(in, upright, nullptr) == 0 && (images << *upright);
}

void SaveLibvips(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        const auto start = Clock::now();
        VipsImages images;
        VipsImage *up = nullptr, *turned = nullptr, *cut = nullptr;
        const bool ok =
            vipsPick(f, images, &up) &&
            vips_rotate(up, &turned, kt8::bench::kCropDegrees, "interpolate", vips_interpolate_bilinear_static(),
                        nullptr) == 0 &&
            (images << turned) &&
            vips_extract_area(turned, &cut, (turned->Xsize - f.cropWidth) / 2, (turned->Ysize - f.cropHeight) / 2,
                              f.cropWidth, f.cropHeight, nullptr) == 0 &&
            (images << cut) && vips_pngsave(cut, f.out.c_str(), nullptr) == 0;
        if (!ok) state.SkipWithError(vips_error_buffer());
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

void pillow(benchmark::State& state, const char* mode) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        std::string printed;
        if (runProgram({"/usr/bin/python3", "-c", kPillowScript, mode, f.photo.string(), f.out.string(),
                        std::to_string(f.cropWidth), std::to_string(f.cropHeight)},
                       &printed) != 0)
            state.SkipWithError("Pillow failed");
        state.SetIterationTime(std::atof(printed.c_str()));
    }
}

void SavePillow(benchmark::State& state) { pillow(state, "save"); }
void PickPillow(benchmark::State& state) { pillow(state, "pick"); }

// What the picker's completion does: read the photo and make it upright.
void PickKt8(benchmark::State& state) {
    const Fixture& f = fixture();
    kt8::setDeviceRoot("/");
    const Ref<IMageSelecetViewController> screen = adopt(IMageSelecetViewController::alloc());
    for (auto _ : state) {
        const auto start = Clock::now();
        NSAutoreleasePool pool;
        UIImage* up =
            screen->fixOrientation(UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(f.photo.string())));
        // An upright picture is kept as a recipe until its pixels are wanted, as they are when
        // the crop view shows it; making them is part of the pick, as it is for the others.
        if (!up || !up->CGImage()->pixels()) state.SkipWithError("the photo did not decode");
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

void PickLibvips(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        const auto start = Clock::now();
        VipsImages images;
        VipsImage* up = nullptr;
        // Copying to memory makes libvips do the work rather than only plan it.
        if (!vipsPick(f, images, &up) || !(images << vips_image_copy_memory(up)))
            state.SkipWithError(vips_error_buffer());
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

BENCHMARK(SaveKt8Crop)->Name("Save/kt8_crop")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SaveLibvips)->Name("Save/libvips")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SavePillow)->Name("Save/Pillow")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PickKt8)->Name("Pick/kt8")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PickLibvips)->Name("Pick/libvips")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PickPillow)->Name("Pick/Pillow")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) return 1;
    // libvips keeps finished operations for reuse; every iteration must do its own work.
    vips_cache_set_max(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(fixture().folder);
    vips_shutdown();
    return 0;
}
