// Keyboard builds in image mode against libpng decoding the same picture file on its own, through
// its simplified reader, as the independent measure of what decoding alone costs.
#include <memory>
#include <png.h>

#include "bench/keyboard_benchmarks.h"
#include "platform/uikit/UIImageView.h"

namespace kt8::bench {

namespace {

struct PictureSize {
    int width;
    int height;
};

// A picture cropped to the keyboard at the phone's scale, and a camera's full photograph.
constexpr PictureSize kPictureSizes[] = {{640, 432}, {4000, 3000}};

bool placePicture(benchmark::State& state, KeyboardEnvironment& environment, PictureSize size) {
    std::string error;
    if (!environment.usePicture(size.width, size.height, &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

bool backdropShowsPicture(const BuiltKeyboard& keyboard, PictureSize size) {
    if (!keyboard.backdrop) return false;
    for (const Ref<UIView>& view : keyboard.backdrop->subviews())
        if (const auto* imageView = dynamic_cast<const UIImageView*>(view.get()); imageView && imageView->image())
            return imageView->image()->CGImage()->width() == size.width;
    return false;
}

void buildInImageMode(benchmark::State& state, KeyboardEnvironment& environment, PictureSize size) {
    if (!placePicture(state, environment, size) || !prepare(state, environment, SettingsMode::Image, true)) return;
    {
        NSAutoreleasePool pool;
        if (!backdropShowsPicture(buildKeyboard(UIInterfaceOrientationPortrait), size)) {
            state.SkipWithError("the backdrop does not show the saved picture");
            return;
        }
    }
    timeKeyboardBuilds(state);
}

void decodeWithLibpng(benchmark::State& state, KeyboardEnvironment& environment, PictureSize size) {
    if (!placePicture(state, environment, size)) return;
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

std::string named(const char* what, PictureSize size) {
    return std::string(what) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace

void registerImageModeBenchmarks(KeyboardEnvironment& environment) {
    for (const PictureSize size : kPictureSizes) {
        benchmark::RegisterBenchmark(named("KeyboardBuild/image", size).c_str(), [&environment, size](benchmark::State& state) {
            buildInImageMode(state, environment, size);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(named("PNGDecode/libpng", size).c_str(), [&environment, size](benchmark::State& state) {
            decodeWithLibpng(state, environment, size);
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace kt8::bench
