// What a person waits for: one full frame of a launch-like screen at device pixels, and a
// headless launch up to its first frame. Each is quoted against a reference timed in the same
// run: a plain cairo fill of a screen-sized surface, and the start of a process that does nothing.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>

#include "bench/RunProgram.h"
#include "bench/frontends/LaunchScreen.h"
#include "platform/device/DeviceLayout.h"
#include "platform/uikit/UIApplication.h"

namespace {

using kt8::bench::runProgram;

namespace fs = std::filesystem;

const fs::path kBinFolder = KT8_BENCH_BIN_DIR;

void BM_CairoFillOfTheScreen(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
        cairo_paint(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoFillOfTheScreen)->Unit(benchmark::kMicrosecond);

void BM_FullFrameOfALaunchScreen(benchmark::State& state) {
    Ref<UIWindow> window = kt8::bench::buildLaunchScreen();
    UIApplication* app = UIApplication::sharedApplication();
    for (auto _ : state) {
        auto frame = app->renderIfNeeded(true);
        benchmark::DoNotOptimize(frame);
    }
    app->setKeyWindow(nullptr);
}
BENCHMARK(BM_FullFrameOfALaunchScreen)->Unit(benchmark::kMicrosecond);

void BM_StartOfAProcessThatDoesNothing(benchmark::State& state) {
    for (auto _ : state)
        if (runProgram({"/bin/true"}) != 0) state.SkipWithError("/bin/true failed");
}
BENCHMARK(BM_StartOfAProcessThatDoesNothing)->Unit(benchmark::kMillisecond);

// A scratch folder holding a device and a script whose one command draws the first frame.
class LaunchFixture {
public:
    LaunchFixture() {
        char pattern[] = "/tmp/kt8-bench-launch-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        folder_ = pattern;
        std::ofstream(folder_ / "first-frame.kt8script") << "screenshot " << (folder_ / "first.png").string() << "\n";
        kt8::DeviceInfo info;
        info.dataModel = 32;
        ready_ = kt8::createDevice(folder_ / "device", info, {KT8_BENCH_LIB_DIR}, &error_);
    }
    ~LaunchFixture() {
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    const std::string& error() const { return error_; }
    bool ready() const { return ready_; }
    std::vector<std::string> environment() const {
        return {"KT8_FRONTEND=script", "KT8_MODEL=phone", "KT8_DEVICE=" + (folder_ / "device").string(),
                "KT8_SCRIPT=" + (folder_ / "first-frame.kt8script").string()};
    }

private:
    fs::path folder_;
    std::string error_ = "cannot make a scratch folder";
    bool ready_ = false;
};

void launchToFirstFrame(benchmark::State& state, const fs::path& program) {
    if (!fs::exists(program)) {
        state.SkipWithError((program.string() + " is not built").c_str());
        return;
    }
    LaunchFixture fixture;
    if (!fixture.ready()) {
        state.SkipWithError(fixture.error().c_str());
        return;
    }
    const auto environment = fixture.environment();
    for (auto _ : state)
        if (runProgram({program.string()}, nullptr, environment) != 0) {
            state.SkipWithError((program.string() + " failed").c_str());
            break;
        }
}

void BM_LaunchToFirstFrameOfTheLaunchScreen(benchmark::State& state) { launchToFirstFrame(state, kBinFolder / "kt8-bench-launch-app"); }
BENCHMARK(BM_LaunchToFirstFrameOfTheLaunchScreen)->Unit(benchmark::kMillisecond);

void BM_LaunchToFirstFrameOfTheSettingsApp(benchmark::State& state) { launchToFirstFrame(state, kBinFolder / "Keytint8Settings"); }
BENCHMARK(BM_LaunchToFirstFrameOfTheSettingsApp)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each figure as a multiple of its reference.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) realTimes_[run.benchmark_name()] = run.GetAdjustedRealTime() * unitScale(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        std::cout << "\nratios (real time against the reference of the same run):\n";
        ratio("BM_FullFrameOfALaunchScreen", "BM_CairoFillOfTheScreen");
        ratio("BM_LaunchToFirstFrameOfTheLaunchScreen", "BM_StartOfAProcessThatDoesNothing");
        ratio("BM_LaunchToFirstFrameOfTheSettingsApp", "BM_StartOfAProcessThatDoesNothing");
    }

private:
    static double unitScale(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-9;
        case benchmark::kMicrosecond: return 1e-6;
        case benchmark::kMillisecond: return 1e-3;
        default: return 1;
        }
    }
    void ratio(const std::string& measured, const std::string& reference) const {
        auto m = realTimes_.find(measured), r = realTimes_.find(reference);
        if (m == realTimes_.end() || r == realTimes_.end() || r->second <= 0) {
            std::cout << "  " << measured << ": not measured\n";
            return;
        }
        std::cout << "  " << measured << " / " << reference << " = " << std::fixed << std::setprecision(2) << m->second / r->second << "\n";
    }
    std::map<std::string, double> realTimes_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
