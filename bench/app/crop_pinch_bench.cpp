// The crop view's frame time while a pinch is under way on a 12-megapixel photo: two fingers
// moving, the handler scaling the photo, and the screen redrawn. The reference is the same frame
// with a screen-sized photo, measured in the same run.
#include <benchmark/benchmark.h>

#include "app/CropImage/ImageCropperView.h"
#include "platform/graphics/picture.h"
#include "platform/uikit/UIApplication.h"

namespace {

UIImage* photo(int width, int height) {
    auto bitmap = kt8::gfx::Bitmap::create(width, height);
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 7) bitmap->setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), 128, 255});
    return UIImage::imageWithCGImage(kt8::gfx::Picture::holding(std::move(*bitmap)));
}

void PinchFrame(benchmark::State& state) {
    NSAutoreleasePool pool;
    Ref<UIWindow> window = adopt(UIWindow::alloc()->initWithFrame(CGRectMake(0, 0, 320, 568)));
    window->setBackgroundColor(UIColor::whiteColor());
    Ref<ImageCropperView> crop = adopt(ImageCropperView::alloc()->initWithFrame(CGRectMake(0, 130, 320, 270)));
    window->addSubview(crop.get());
    window->makeKeyAndVisible();
    crop->setImage(photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    UIApplication* app = UIApplication::sharedApplication();
    app->renderIfNeeded(true);  // the display copy of a large photo is made once, here

    const CGFloat cx = 160, cy = 265;
    CGFloat half = 30;
    app->touch(0, UITouchPhaseBegan, CGPointMake(cx - half, cy));
    app->touch(1, UITouchPhaseBegan, CGPointMake(cx + half, cy));
    for (auto _ : state) {
        half = half > 90 ? 30 : half + 1;
        app->touch(0, UITouchPhaseMoved, CGPointMake(cx - half, cy));
        app->touch(1, UITouchPhaseMoved, CGPointMake(cx + half, cy));
        app->runPendingWork();
        auto frame = app->renderIfNeeded();
        benchmark::DoNotOptimize(frame);
    }
    app->touch(0, UITouchPhaseEnded, CGPointMake(cx - half, cy));
    app->touch(1, UITouchPhaseEnded, CGPointMake(cx + half, cy));
    app->setKeyWindow(nullptr);
}

BENCHMARK(PinchFrame)->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

}  // namespace
