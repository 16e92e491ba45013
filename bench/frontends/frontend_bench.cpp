// What a person waits for in an app: one full frame of a launch-like screen at device pixels,
// quoted against a plain cairo fill of a screen-sized surface timed in the same run. Launches
// through the device are timed by the device's own benchmarks.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <iomanip>
#include <iostream>
#include <map>

#include "bench/frontends/LaunchScreen.h"
#include "platform/graphics/bitmap.h"
#include "platform/uikit/UIApplication.h"

namespace {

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

// Prints the usual table, then each figure as a multiple of its reference.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                realTimes_[run.benchmark_name()] = run.GetAdjustedRealTime() * unitScale(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        std::cout << "\nratios (real time against the reference of the same run):\n";
        ratio("BM_FullFrameOfALaunchScreen", "BM_CairoFillOfTheScreen");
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
        std::cout << "  " << measured << " / " << reference << " = " << std::fixed << std::setprecision(2)
                  << m->second / r->second << "\n";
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
