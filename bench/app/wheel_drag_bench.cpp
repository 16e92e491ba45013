// The frame time while a finger drags on the colour wheel: the move, the actions it sends, layout
// and the redraw of the whole screen at device pixels. The reference is the same screen drawn
// again with nothing changed, measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/AppDelegate.h"
#include "platform/deviceimage/DeviceLayout.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

namespace {

struct LaunchedApp {
    LaunchedApp() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kt8-bench-app-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
        if (!kt8::createDevice(root, kt8::DeviceInfo{kt8::DeviceModel::Phone, 32}, kt8::InstallSources{KT8_LIB_DIR}))
            std::abort();
        kt8::setDeviceRoot(root);
        delegate = adopt(static_cast<AppDelegate*>(class_createInstance(objc_getClass("AppDelegate"))));
        delegate->application(UIApplication::sharedApplication(), nullptr);
        UIApplication::sharedApplication()->runPendingWork();
        UIApplication::sharedApplication()->renderIfNeeded(true);
    }
    ~LaunchedApp() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The wheel sits centred near the top of the colour screen.
    CGPoint wheelPoint(int step) const {
        const double angle = step * 0.05;
        return CGPointMake(CGFloat(160 + 90 * std::cos(angle)), CGFloat(64 + 16 + 144 + 90 * std::sin(angle)));
    }
    std::filesystem::path root;
    Ref<AppDelegate> delegate;
};

LaunchedApp& app() {
    static LaunchedApp launched;
    return launched;
}

void WheelDragFrame(benchmark::State& state) {
    LaunchedApp& launched = app();
    UIApplication* application = UIApplication::sharedApplication();
    int step = 0;
    application->touch(0, UITouchPhaseBegan, launched.wheelPoint(step));
    for (auto _ : state) {
        application->touch(0, UITouchPhaseMoved, launched.wheelPoint(++step));
        application->runPendingWork();
        auto frame = application->renderIfNeeded();
        benchmark::DoNotOptimize(frame);
    }
    application->touch(0, UITouchPhaseEnded, launched.wheelPoint(step));
}

void UnchangedFullFrame(benchmark::State& state) {
    app();
    UIApplication* application = UIApplication::sharedApplication();
    for (auto _ : state) {
        auto frame = application->renderIfNeeded(true);
        benchmark::DoNotOptimize(frame);
    }
}

BENCHMARK(UnchangedFullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(WheelDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
