// What a person waits for on the device, through the same shell the window drives: a key
// tap on Notes' keyboard until the frame that shows it reaches the device, Notes opened from the
// home screen until its first frame, and Notes brought back while it runs. References timed in
// the same run: starting a process that does nothing, and a script line's round trip to the app
// and back (the least any answer from an app costs).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "bench/RunProgram.h"
#include "platform/device/DeviceShell.h"
#include "platform/device/ScriptWaits.h"
#include "platform/deviceimage/DeviceLayout.h"
#include "platform/foundation/DeviceRoot.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kt8::device::DeviceShell;
using kt8::device::openAndWait;
using kt8::device::playAndWait;

const fs::path kBinFolder = KT8_BENCH_BIN_DIR;
constexpr int kRepetitions = 60;

double percentile(const std::vector<double>& values, double share) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * static_cast<double>(sorted.size())))];
}

// One device for the whole run, laid out in a folder of its own and removed at exit.
class BenchDevice {
public:
    BenchDevice() {
        folder_ = fs::temp_directory_path() / ("kt8-bench-device-" + std::to_string(::getpid()));
        const fs::path root = folder_ / "device";
        kt8::DeviceInfo info;
        kt8::Result<void> laidOut = kt8::createDevice(root, info, {kBinFolder.parent_path() / "lib"});
        if (laidOut) laidOut = kt8::device::installSystemApps(root, kBinFolder.parent_path() / "share");
        if (!laidOut) {
            std::cerr << "bench: " << laidOut.error() << "\n";
            return;
        }
        kt8::setDeviceRoot(root);
        kt8::device::DeviceSetup setup;
        setup.root = root;
        setup.modelName = "phone";
        setup.portraitPoints = {320, 568};
        setup.scale = 2;
        setup.apps = kt8::device::installedApps(root, kBinFolder, info.dataModel);
        shell_.emplace(std::move(setup));
    }
    ~BenchDevice() {
        shell_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    DeviceShell* shell() { return shell_ ? &*shell_ : nullptr; }

private:
    fs::path folder_;
    std::optional<DeviceShell> shell_;
};

DeviceShell* device(benchmark::State& state) {
    static BenchDevice shared;
    DeviceShell* shell = shared.shell();
    if (!shell) state.SkipWithError("the benchmark device could not be laid out");
    return shell;
}

// Reads the front app's news until a new frame has arrived; false after a second without one.
bool waitForFrame(DeviceShell& shell) {
    const auto framesShown = [&] { return shell.frontApp() ? shell.frontApp()->framesShown() : 0; };
    const std::uint32_t before = framesShown();
    const auto end = Clock::now() + std::chrono::seconds(1);
    while (framesShown() == before && Clock::now() < end) {
        std::vector<pollfd> watch;
        for (int socket : shell.supervisor().sockets()) watch.push_back({socket, POLLIN, 0});
        ::poll(watch.data(), watch.size(), 50);
        shell.pump();
    }
    return framesShown() != before;
}

void BM_StartOfAProcessThatDoesNothing(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kt8::bench::runProgram({"/bin/true"}));
}
BENCHMARK(BM_StartOfAProcessThatDoesNothing)->Unit(benchmark::kMillisecond);

void BM_OpenNotesToItsFirstFrame(benchmark::State& state) {
    DeviceShell* shell = device(state);
    if (!shell) return;
    for (auto _ : state) {
        state.PauseTiming();
        (void)shell->quit("Notes");
        shell->home();
        state.ResumeTiming();
        if (const auto opened = openAndWait(*shell, "Notes"); !opened) state.SkipWithError(opened.error().c_str());
    }
}
BENCHMARK(BM_OpenNotesToItsFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BringBackNotes(benchmark::State& state) {
    DeviceShell* shell = device(state);
    if (!shell || !openAndWait(*shell, "Notes")) return;
    for (auto _ : state) {
        state.PauseTiming();
        shell->home();
        state.ResumeTiming();
        if (const auto opened = openAndWait(*shell, "Notes"); !opened) state.SkipWithError(opened.error().c_str());
    }
}
BENCHMARK(BM_BringBackNotes)->Unit(benchmark::kMillisecond);

void BM_ScriptLineRoundTrip(benchmark::State& state) {
    DeviceShell* shell = device(state);
    if (!shell || !openAndWait(*shell, "Notes")) return;
    for (auto _ : state)
        if (const auto waited = playAndWait(*shell, "wait"); !waited) state.SkipWithError(waited.error().c_str());
}
BENCHMARK(BM_ScriptLineRoundTrip)->Unit(benchmark::kMillisecond);

// Each repetition is one tap on the "g" key of the raised keyboard, timed from the finger
// lifting to the frame that shows the letter reaching the device.
void BM_KeyTapToItsFrame(benchmark::State& state) {
    DeviceShell* shell = device(state);
    if (!shell || !openAndWait(*shell, "Notes") || !playAndWait(*shell, "tap \"note text\"")) {
        if (shell) state.SkipWithError("Notes could not raise its keyboard");
        return;
    }
    const kt8::gfx::Point key{160, 568 - 216 + 216 * 1.5 / 4};
    for (auto _ : state) {
        shell->touch(0, kt8::wire::TouchPhase::Began, key);
        waitForFrame(*shell);
        const auto start = Clock::now();
        shell->touch(0, kt8::wire::TouchPhase::Ended, key);
        if (!waitForFrame(*shell)) state.SkipWithError("the tap showed no frame");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_KeyTapToItsFrame)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); })
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
