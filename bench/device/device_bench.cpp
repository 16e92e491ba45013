// What a person waits for on the device, through the same springboard the window drives: a key
// tap on Notes' keyboard until the frame that shows it reaches the device, Notes opened from the
// home screen until its first frame, and Notes brought back while it runs. References timed in
// the same run: starting a process that does nothing, and a script line's round trip to the app
// and back (the least any answer from an app costs).
//
// A key tap on phone and pad is also followed to its pixels: the time from the touch pair to the
// frame whose damage covers the key, against a whole-screen redraw (the device turning, which the
// app draws whole) timed in the same run; and the bytes the tap's frames cost, drawn and copied by
// the app and uploaded by the device's window, against what the same frames cost when each went
// whole (drawn where damaged, copied into the shared buffer, copied out by the device, uploaded).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "bench/RunProgram.h"
#include "platform/device/DeviceLayout.h"
#include "platform/device/DeviceModel.h"
#include "platform/device/Springboard.h"
#include "platform/foundation/DeviceRoot.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kt8::device::Springboard;

const fs::path kBinFolder = KT8_BENCH_BIN_DIR;
constexpr int kRepetitions = 60;

double percentile(const std::vector<double>& values, double share) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * static_cast<double>(sorted.size())))];
}

// One device of each model for the whole run, laid out in a folder of its own and removed at exit.
class BenchDevice {
public:
    explicit BenchDevice(kt8::DeviceModel model = kt8::DeviceModel::Phone) {
        const kt8::DeviceTraits& traits = kt8::traitsOf(model);
        folder_ = fs::temp_directory_path() /
                  ("kt8-bench-device-" + std::string(traits.name) + "-" + std::to_string(::getpid()));
        const fs::path root = folder_ / "device";
        kt8::DeviceInfo info;
        info.model = model;
        kt8::Result<void> laidOut = kt8::createDevice(root, info, {kBinFolder.parent_path() / "lib"});
        if (laidOut) laidOut = kt8::device::installSystemApps(root, kBinFolder.parent_path() / "share");
        if (!laidOut) {
            std::cerr << "bench: " << laidOut.error() << "\n";
            return;
        }
        kt8::setDeviceRoot(root);
        kt8::device::DeviceSetup setup;
        setup.root = root;
        setup.modelName = traits.name;
        setup.portraitPoints = {double(traits.screen.width), double(traits.screen.height)};
        setup.scale = double(traits.scale);
        setup.apps = kt8::device::installedApps(root, kBinFolder, info.dataModel);
        springboard_.emplace(std::move(setup));
    }
    ~BenchDevice() {
        springboard_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    Springboard* springboard() { return springboard_ ? &*springboard_ : nullptr; }

private:
    fs::path folder_;
    std::optional<Springboard> springboard_;
};

Springboard* device(benchmark::State& state, kt8::DeviceModel model = kt8::DeviceModel::Phone) {
    static BenchDevice phone(kt8::DeviceModel::Phone);
    static std::optional<BenchDevice> pad;
    if (model == kt8::DeviceModel::Pad && !pad) pad.emplace(kt8::DeviceModel::Pad);
    Springboard* springboard = model == kt8::DeviceModel::Pad ? pad->springboard() : phone.springboard();
    if (!springboard) state.SkipWithError("the benchmark device could not be laid out");
    return springboard;
}

// Reads the front app's news until a new frame has arrived; false after a second without one.
bool waitForFrame(Springboard& springboard) {
    const std::uint64_t before = springboard.generation();
    const auto end = Clock::now() + std::chrono::seconds(1);
    while (springboard.generation() == before && Clock::now() < end) {
        std::vector<pollfd> watch;
        for (int socket : springboard.sockets()) watch.push_back({socket, POLLIN, 0});
        ::poll(watch.data(), watch.size(), 50);
        springboard.pump();
    }
    return springboard.generation() != before;
}

void BM_StartOfAProcessThatDoesNothing(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kt8::bench::runProgram({"/bin/true"}));
}
BENCHMARK(BM_StartOfAProcessThatDoesNothing)->Unit(benchmark::kMillisecond);

void BM_OpenNotesToItsFirstFrame(benchmark::State& state) {
    Springboard* springboard = device(state);
    if (!springboard) return;
    for (auto _ : state) {
        state.PauseTiming();
        (void)springboard->quit("Notes");
        springboard->home();
        state.ResumeTiming();
        if (const auto opened = springboard->open("Notes"); !opened) state.SkipWithError(opened.error().c_str());
    }
}
BENCHMARK(BM_OpenNotesToItsFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BringBackNotes(benchmark::State& state) {
    Springboard* springboard = device(state);
    if (!springboard || !springboard->open("Notes")) return;
    for (auto _ : state) {
        state.PauseTiming();
        springboard->home();
        state.ResumeTiming();
        if (const auto opened = springboard->open("Notes"); !opened) state.SkipWithError(opened.error().c_str());
    }
}
BENCHMARK(BM_BringBackNotes)->Unit(benchmark::kMillisecond);

void BM_ScriptLineRoundTrip(benchmark::State& state) {
    Springboard* springboard = device(state);
    if (!springboard || !springboard->open("Notes")) return;
    for (auto _ : state)
        if (const auto waited = springboard->command("wait"); !waited) state.SkipWithError(waited.error().c_str());
}
BENCHMARK(BM_ScriptLineRoundTrip)->Unit(benchmark::kMillisecond);

// Each repetition is one tap on the "g" key of the raised keyboard, timed from the finger
// lifting to the frame that shows the letter reaching the device.
void BM_KeyTapToItsFrame(benchmark::State& state) {
    Springboard* springboard = device(state);
    if (!springboard || !springboard->open("Notes") || !springboard->command("tap \"note text\"")) {
        if (springboard) state.SkipWithError("Notes could not raise its keyboard");
        return;
    }
    const kt8::gfx::Point key{160, 568 - 216 + 216 * 1.5 / 4};
    for (auto _ : state) {
        springboard->touch(0, kt8::wire::TouchPhase::Began, key);
        waitForFrame(*springboard);
        const auto start = Clock::now();
        springboard->touch(0, kt8::wire::TouchPhase::Ended, key);
        if (!waitForFrame(*springboard)) state.SkipWithError("the tap showed no frame");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_KeyTapToItsFrame)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); })
    ->Unit(benchmark::kMillisecond);

kt8::DeviceModel modelOf(const benchmark::State& state) {
    return state.range(0) == 0 ? kt8::DeviceModel::Phone : kt8::DeviceModel::Pad;
}

// Notes open in portrait with its keyboard up; the "g" key's centre in points, or nothing.
std::optional<kt8::gfx::Point> raiseTheKeyboard(Springboard& springboard, kt8::DeviceModel model) {
    springboard.turn(1);
    if (!springboard.open("Notes") || !springboard.command("tap \"note text\"")) return std::nullopt;
    const kt8::DeviceTraits& traits = kt8::traitsOf(model);
    const double keyboard = double(traits.keyboard.portrait.height);
    // The middle of the second row of four, where "g" is on either keyboard.
    return kt8::gfx::Point{double(traits.screen.width) / 2, double(traits.screen.height) - keyboard * 5 / 8};
}

bool covers(const kt8::gfx::Damage& damage, kt8::gfx::Point pixel) {
    return std::ranges::any_of(damage.rects(), [&](const kt8::gfx::PixelRect& r) {
        return pixel.x >= r.x && pixel.y >= r.y && pixel.x < r.x + r.width && pixel.y < r.y + r.height;
    });
}

// Reads the front app's frames until one's damage covers `pixel`; false after a second without.
bool waitForFrameCovering(Springboard& springboard, kt8::gfx::Point pixel) {
    const kt8::device::AppProcess* app = springboard.frontApp();
    if (!app) return false;
    const std::uint32_t before = app->framesShown();
    for (const auto end = Clock::now() + std::chrono::seconds(1); Clock::now() < end;) {
        pollfd watch{app->socket(), POLLIN, 0};
        ::poll(&watch, 1, 50);
        springboard.pump();
        if (springboard.frontApp() != app) return false;
        if (app->framesShown() == before) continue;
        if (const auto changed = app->changesSince(before); !changed || covers(*changed, pixel)) return true;
    }
    return false;
}

// The touch pair on the key, from the first touch sent until its pixels are in the device's surface.
void BM_KeyTapToItsPixels(benchmark::State& state) {
    const kt8::DeviceModel model = modelOf(state);
    Springboard* springboard = device(state, model);
    const auto key = springboard ? raiseTheKeyboard(*springboard, model) : std::nullopt;
    if (!key) {
        if (springboard) state.SkipWithError("Notes could not raise its keyboard");
        return;
    }
    const kt8::gfx::Point pixel{key->x * springboard->scale(), key->y * springboard->scale()};
    for (auto _ : state) {
        const auto start = Clock::now();
        springboard->touch(0, kt8::wire::TouchPhase::Began, *key);
        springboard->touch(0, kt8::wire::TouchPhase::Ended, *key);
        if (!waitForFrameCovering(*springboard, pixel)) state.SkipWithError("no frame covered the key");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.PauseTiming();
        (void)springboard->command("wait");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeyTapToItsPixels)
    ->ArgName("pad")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); })
    ->Unit(benchmark::kMillisecond);

// The reference: the device turns and the app draws its whole screen at the new size.
void BM_WholeScreenRedrawToItsFrame(benchmark::State& state) {
    const kt8::DeviceModel model = modelOf(state);
    Springboard* springboard = device(state, model);
    if (!springboard || !raiseTheKeyboard(*springboard, model)) {
        if (springboard) state.SkipWithError("Notes could not raise its keyboard");
        return;
    }
    int orientation = 1;
    for (auto _ : state) {
        orientation = orientation == 1 ? 3 : 1;
        const auto start = Clock::now();
        springboard->turn(orientation);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    springboard->turn(1);
}
BENCHMARK(BM_WholeScreenRedrawToItsFrame)
    ->ArgName("pad")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); })
    ->Unit(benchmark::kMillisecond);

// Bytes per key tap, from the damage each of the tap's frames named: the app draws the damage and
// first copies over the previous frame's damage into the surface it draws, and the window uploads
// the damage. The whole-frame path drew the same damage, then copied the whole frame into the
// shared buffer, the device copied it whole out of it and the window uploaded it whole.
void BM_KeyTapBytesCopied(benchmark::State& state) {
    const kt8::DeviceModel model = modelOf(state);
    Springboard* springboard = device(state, model);
    const auto key = springboard ? raiseTheKeyboard(*springboard, model) : std::nullopt;
    if (!key) {
        if (springboard) state.SkipWithError("Notes could not raise its keyboard");
        return;
    }
    const kt8::device::AppProcess* app = springboard->frontApp();
    const std::size_t screenBytes =
        std::size_t(app->lastFrame()->width()) * std::size_t(app->lastFrame()->height()) * 4;
    std::size_t damagedBytes = 0, previousBytes = 0, drawnOnce = 0, wholeFrames = 0, taps = 0;
    for (auto _ : state) {
        springboard->touch(0, kt8::wire::TouchPhase::Began, *key);
        springboard->touch(0, kt8::wire::TouchPhase::Ended, *key);
        const std::uint32_t before = app->framesShown();
        (void)springboard->command("wait");
        for (std::uint32_t n = before; n < app->framesShown(); ++n) {
            const auto changed = app->changesBetween(n, n + 1);
            const std::size_t bytes = changed ? changed->area() * 4 : screenBytes;
            damagedBytes += bytes;
            drawnOnce += 3 * bytes + previousBytes;
            wholeFrames += bytes + 3 * screenBytes;
            previousBytes = bytes;
        }
        ++taps;
    }
    state.counters["bytes_per_tap"] = double(drawnOnce) / double(taps);
    state.counters["whole_frame_bytes_per_tap"] = double(wholeFrames) / double(taps);
    state.counters["ratio_to_whole_frames"] = double(drawnOnce) / double(std::max<std::size_t>(1, wholeFrames));
    state.counters["damage_share_of_screen"] = double(damagedBytes) / double(taps) / double(screenBytes);
}
BENCHMARK(BM_KeyTapBytesCopied)
    ->ArgName("pad")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRepetitions)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
