// Keyboard builds in image mode against libpng decoding the same picture file on its own, through
// its simplified reader, as the independent measure of what decoding alone costs.
#include <functional>
#include <memory>
#include <png.h>

#include "bench/PhotoPicture.h"
#include "bench/keyboard_benchmarks.h"
#include "platform/graphics/picture.h"
#include "platform/uikit/UIImageView.h"

namespace kt8::bench {

namespace {

struct Picture {
    const char* name;
    std::function<std::vector<std::uint8_t>()> make;
};

// A picture cropped to the keyboard at the phone's scale, a camera's full photograph, and what
// Save makes of a framed camera photo.
const Picture kPictures[] = {
    {"640x432", [] { return photoLikePNG(640, 432); }},
    {"4000x3000", [] { return photoLikePNG(4000, 3000); }},
    {"saved", savedCameraBackground},
};

bool placePicture(benchmark::State& state, KeyboardEnvironment& environment, const Picture& picture) {
    std::string error;
    if (!environment.usePicture(picture.name, picture.make, &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

bool backdropShowsPicture(const BuiltKeyboard& keyboard, int width) {
    if (!keyboard.backdrop) return false;
    for (const Ref<UIView>& view : keyboard.backdrop->subviews())
        if (const auto* imageView = dynamic_cast<const UIImageView*>(view.get()); imageView && imageView->image())
            return imageView->image()->CGImage()->width() == width;
    return false;
}

void buildInImageMode(benchmark::State& state, KeyboardEnvironment& environment, const Picture& picture) {
    if (!placePicture(state, environment, picture) || !prepare(state, environment, SettingsMode::Image, true)) return;
    {
        NSAutoreleasePool pool;
        if (!backdropShowsPicture(buildKeyboard(UIInterfaceOrientationPortrait), environment.pictureWidth())) {
            state.SkipWithError("the backdrop does not show the saved picture");
            return;
        }
    }
    timeKeyboardBuilds(state);
}

void decodeWithLibpng(benchmark::State& state, KeyboardEnvironment& environment, const Picture& picture) {
    if (!placePicture(state, environment, picture)) return;
    const std::string path = picturePath().string();
    for (auto _ : state) {
        // libpng frees the image's own state itself when either call fails.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            state.SkipWithError(image.message);
            break;
        }
        image.format = PNG_FORMAT_RGBA;
        auto pixels = std::make_unique_for_overwrite<png_byte[]>(std::size_t{image.width} * image.height * 4);
        if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) {
            state.SkipWithError(image.message);
            break;
        }
        benchmark::DoNotOptimize(pixels.get());
    }
}

}  // namespace

void registerImageModeBenchmarks(KeyboardEnvironment& environment) {
    for (const Picture& picture : kPictures) {
        benchmark::RegisterBenchmark(
            (std::string("KeyboardBuild/image/") + picture.name).c_str(),
            [&environment, &picture](benchmark::State& state) { buildInImageMode(state, environment, picture); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            (std::string("PNGDecode/libpng/") + picture.name).c_str(),
            [&environment, &picture](benchmark::State& state) { decodeWithLibpng(state, environment, picture); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace kt8::bench
