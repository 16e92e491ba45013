// What a person waits for on the device, through the same shell the window drives: a key
// tap on Notes' keyboard until the frame that shows it reaches the device, Notes opened from the
// home screen until its first frame, and Notes brought back while it runs. References timed in
// the same run: starting a process that does nothing, and a script line's round trip to the app
// and back (the least any answer from an app costs).
//
// A key tap on phone and pad is also followed to its pixels: the time from the touch pair to the
// screen the composer makes whose changes cover the key, against a whole-screen redraw (the device
// turning, which the app draws whole) timed in the same run; and the bytes the tap's frames cost,
// drawn and carried over by the app, copied into the screen by the composer and uploaded by the
// window, against what the same frames cost when each went whole (drawn where damaged, copied
// into the shared buffer, copied out by the device, uploaded).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "bench/RunProgram.h"
#include "platform/device/DeviceShell.h"
#include "platform/device/ScreenComposer.h"
#include "platform/device/ScriptWaits.h"
#include "platform/deviceimage/DeviceLayout.h"
#include "platform/deviceimage/DeviceModel.h"
#include "platform/foundation/DeviceRoot.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kt8::device::DeviceShell;
using kt8::device::openAndWait;
using kt8::device::playAndWait;
using kt8::device::ScreenComposer;
using kt8::device::turnAndWait;

const fs::path kBinFolder = KT8_BENCH_BIN_DIR;
constexpr int kRepetitions = 60;

double percentile(const std::vector<double>& values, double share) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * static_cast<double>(sorted.size())))];
}

// One device of each model for the whole run, with the composer the window would draw from, laid
// out in a folder of its own and removed at exit.
class BenchDevice {
public:
    explicit BenchDevice(kt8::DeviceModel model) {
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
        setup.portraitPoints = traits.screen;
        setup.scale = traits.scale;
        setup.apps = kt8::device::installedApps(root, kBinFolder, info.dataModel);
        shell_.emplace(std::move(setup));
        composer_.emplace(*shell_);
    }
    ~BenchDevice() {
        composer_.reset();
        shell_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool laidOut() const { return shell_.has_value(); }
    DeviceShell& shell() { return *shell_; }
    ScreenComposer& composer() { return *composer_; }

private:
    fs::path folder_;
    std::optional<DeviceShell> shell_;
    std::optional<ScreenComposer> composer_;
};

BenchDevice* device(benchmark::State& state, kt8::DeviceModel model = kt8::DeviceModel::Phone) {
    static BenchDevice phone(kt8::DeviceModel::Phone);
    static std::optional<BenchDevice> pad;
    if (model == kt8::DeviceModel::Pad && !pad) pad.emplace(kt8::DeviceModel::Pad);
    BenchDevice* device = model == kt8::DeviceModel::Pad ? &*pad : &phone;
    if (device->laidOut()) return device;
    state.SkipWithError("the benchmark device could not be laid out");
    return nullptr;
}

// Sleeps until an app has news or `longest` has passed, then reads it.
void pumpNews(DeviceShell& shell, std::chrono::milliseconds longest) {
    std::vector<pollfd> watch;
    for (int descriptor : shell.supervisor().descriptors()) watch.push_back({descriptor, POLLIN, 0});
    ::poll(watch.data(), watch.size(), static_cast<int>(longest.count()));
    shell.pump();
}

// Reads the front app's news until a new frame has arrived; false after a second without one.
bool waitForFrame(DeviceShell& shell) {
    const auto framesShown = [&] { return shell.frontApp() ? shell.frontApp()->framesShown() : 0; };
    const std::uint32_t before = framesShown();
    const auto end = Clock::now() + std::chrono::seconds(1);
    while (framesShown() == before && Clock::now() < end) pumpNews(shell, std::chrono::milliseconds(50));
    return framesShown() != before;
}

// The screen composed again if anything it shows changed, as the window does before it uploads.
// The bytes the composer took from the app's frame for it (and the window uploads), or nothing
// when the screen did not change.
std::optional<std::size_t> composeIfChanged(ScreenComposer& composer) {
    if (!composer.changed()) return std::nullopt;
    const kt8::gfx::Bitmap* screen = composer.screen();
    if (!screen) return std::nullopt;
    const auto& changes = composer.changes();
    return changes ? changes->area() * 4 : std::size_t(screen->width()) * std::size_t(screen->height()) * 4;
}

// Plays "wait" in the front app, composing the screen whenever it changes meanwhile; the bytes of
// each screen composed, or nothing when the app did not answer in time.
std::optional<std::vector<std::size_t>> composeUntilSettled(BenchDevice& device) {
    DeviceShell& shell = device.shell();
    const auto serial = shell.sendCommand("wait");
    if (!serial) return std::nullopt;
    std::vector<std::size_t> composed;
    const auto end = Clock::now() + shell.patience().answer;
    while (shell.frontApp() && Clock::now() < end) {
        pumpNews(shell, std::chrono::milliseconds(50));
        if (const auto bytes = composeIfChanged(device.composer())) composed.push_back(*bytes);
        if (shell.supervisor().takeAnswer(*serial)) return composed;
    }
    return std::nullopt;
}

void BM_StartOfAProcessThatDoesNothing(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kt8::bench::runProgram({"/bin/true"}));
}
BENCHMARK(BM_StartOfAProcessThatDoesNothing)->Unit(benchmark::kMillisecond);

void BM_OpenNotesToItsFirstFrame(benchmark::State& state) {
    BenchDevice* bench = device(state);
    if (!bench) return;
    DeviceShell& shell = bench->shell();
    for (auto _ : state) {
        state.PauseTiming();
        (void)shell.quit("Notes");
        shell.home();
        state.ResumeTiming();
        if (const auto opened = openAndWait(shell, "Notes"); !opened) state.SkipWithError(opened.error().c_str());
    }
}
BENCHMARK(BM_OpenNotesToItsFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BringBackNotes(benchmark::State& state) {
    BenchDevice* bench = device(state);
    if (!bench || !openAndWait(bench->shell(), "Notes")) return;
    DeviceShell& shell = bench->shell();
    for (auto _ : state) {
        state.PauseTiming();
        shell.home();
        state.ResumeTiming();
        if (const auto opened = openAndWait(shell, "Notes"); !opened) state.SkipWithError(opened.error().c_str());
    }
}
BENCHMARK(BM_BringBackNotes)->Unit(benchmark::kMillisecond);

void BM_ScriptLineRoundTrip(benchmark::State& state) {
    BenchDevice* bench = device(state);
    if (!bench || !openAndWait(bench->shell(), "Notes")) return;
    for (auto _ : state)
        if (const auto waited = playAndWait(bench->shell(), "wait"); !waited)
            state.SkipWithError(waited.error().c_str());
}
BENCHMARK(BM_ScriptLineRoundTrip)->Unit(benchmark::kMillisecond);

// Notes open in portrait with its keyboard up; the "g" key's centre in points, or nothing.
std::optional<kt8::gfx::Point> raiseTheKeyboard(DeviceShell& shell, kt8::DeviceModel model) {
    turnAndWait(shell, 1);
    if (!openAndWait(shell, "Notes") || !playAndWait(shell, "tap \"note text\"")) return std::nullopt;
    const kt8::DeviceTraits& traits = kt8::traitsOf(model);
    // The keyboard's height in portrait on each model, as the keyboard framework lays it out
    // inside the app: the device itself holds no keyboard code to ask.
    const double keyboard = model == kt8::DeviceModel::Pad ? 264 : 216;
    // The middle of the second row of four, where "g" is on either keyboard.
    return kt8::gfx::Point{traits.screen.width / 2, traits.screen.height - keyboard * 5 / 8};
}

// Each repetition is one tap on the "g" key of the raised keyboard, timed from the finger
// lifting to the frame that shows the letter reaching the device.
void BM_KeyTapToItsFrame(benchmark::State& state) {
    BenchDevice* bench = device(state);
    const auto key = bench ? raiseTheKeyboard(bench->shell(), kt8::DeviceModel::Phone) : std::nullopt;
    if (!key) {
        if (bench) state.SkipWithError("Notes could not raise its keyboard");
        return;
    }
    DeviceShell& shell = bench->shell();
    for (auto _ : state) {
        shell.touch(0, kt8::wire::TouchPhase::Began, *key);
        waitForFrame(shell);
        const auto start = Clock::now();
        shell.touch(0, kt8::wire::TouchPhase::Ended, *key);
        if (!waitForFrame(shell)) state.SkipWithError("the tap showed no frame");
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

bool covers(const kt8::gfx::Damage& damage, kt8::gfx::Point pixel) {
    return std::ranges::any_of(damage.rects(), [&](const kt8::gfx::PixelRect& r) {
        return pixel.x >= r.x && pixel.y >= r.y && pixel.x < r.x + r.width && pixel.y < r.y + r.height;
    });
}

// Reads the apps' news and composes the screen as it changes, until a screen's changes cover
// `pixel`; false after a second without, or when the front app went.
bool waitForScreenCovering(BenchDevice& device, kt8::gfx::Point pixel) {
    DeviceShell& shell = device.shell();
    const kt8::device::AppProcess* app = shell.frontApp();
    if (!app) return false;
    for (const auto end = Clock::now() + std::chrono::seconds(1); Clock::now() < end;) {
        pumpNews(shell, std::chrono::milliseconds(50));
        if (shell.frontApp() != app) return false;
        if (!composeIfChanged(device.composer())) continue;
        if (const auto& changed = device.composer().changes(); !changed || covers(*changed, pixel)) return true;
    }
    return false;
}

// The touch pair on the key, from the first touch sent until its pixels are in the device's screen.
void BM_KeyTapToItsPixels(benchmark::State& state) {
    const kt8::DeviceModel model = modelOf(state);
    BenchDevice* bench = device(state, model);
    const auto key = bench ? raiseTheKeyboard(bench->shell(), model) : std::nullopt;
    if (!key) {
        if (bench) state.SkipWithError("Notes could not raise its keyboard");
        return;
    }
    DeviceShell& shell = bench->shell();
    (void)composeIfChanged(bench->composer());
    const kt8::gfx::Point pixel{key->x * shell.scale(), key->y * shell.scale()};
    for (auto _ : state) {
        const auto start = Clock::now();
        shell.touch(0, kt8::wire::TouchPhase::Began, *key);
        shell.touch(0, kt8::wire::TouchPhase::Ended, *key);
        if (!waitForScreenCovering(*bench, pixel)) state.SkipWithError("no screen's changes covered the key");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.PauseTiming();
        // The tap's later frames go into the screen here, so that the next tap starts from rest.
        if (!composeUntilSettled(*bench)) state.SkipWithError("Notes did not settle after the tap");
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

// The reference: the device turns, the app draws its whole screen at the new size and the
// composer takes it.
void BM_WholeScreenRedrawToItsFrame(benchmark::State& state) {
    const kt8::DeviceModel model = modelOf(state);
    BenchDevice* bench = device(state, model);
    if (!bench || !raiseTheKeyboard(bench->shell(), model)) {
        if (bench) state.SkipWithError("Notes could not raise its keyboard");
        return;
    }
    int orientation = 1;
    for (auto _ : state) {
        orientation = orientation == 1 ? 3 : 1;
        const auto start = Clock::now();
        turnAndWait(bench->shell(), orientation);
        if (!composeIfChanged(bench->composer())) state.SkipWithError("the turn changed nothing on the screen");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    turnAndWait(bench->shell(), 1);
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

// Bytes per key tap. For each of the tap's frames, by the damage it named, the app draws the
// damage after copying the previous frame's damage across from the surface the device shows; for
// each screen composed meanwhile the composer copies the changes into its screen and the window
// uploads them. The whole-frame path drew the same damage, then copied each frame whole into the
// shared buffer and the device copied it whole out of it, and the window uploaded each screen
// whole.
void BM_KeyTapBytesCopied(benchmark::State& state) {
    const kt8::DeviceModel model = modelOf(state);
    BenchDevice* bench = device(state, model);
    const auto key = bench ? raiseTheKeyboard(bench->shell(), model) : std::nullopt;
    if (!key) {
        if (bench) state.SkipWithError("Notes could not raise its keyboard");
        return;
    }
    DeviceShell& shell = bench->shell();
    (void)composeIfChanged(bench->composer());
    const kt8::device::AppProcess* app = shell.frontApp();
    const std::size_t screenBytes =
        std::size_t(app->lastFrame()->width()) * std::size_t(app->lastFrame()->height()) * 4;
    std::size_t damagedBytes = 0, previousBytes = 0, drawnOnce = 0, wholeFrames = 0, taps = 0;
    for (auto _ : state) {
        const std::uint32_t before = app->framesShown();
        shell.touch(0, kt8::wire::TouchPhase::Began, *key);
        shell.touch(0, kt8::wire::TouchPhase::Ended, *key);
        const auto composed = composeUntilSettled(*bench);
        if (!composed || shell.frontApp() != app) {
            state.SkipWithError("Notes did not settle after the tap");
            return;
        }
        for (std::uint32_t n = before; n < app->framesShown(); ++n) {
            const auto changed = app->changesBetween(n, n + 1);
            const std::size_t bytes = changed ? changed->area() * 4 : screenBytes;
            damagedBytes += bytes;
            drawnOnce += bytes + previousBytes;
            wholeFrames += bytes + 2 * screenBytes;
            previousBytes = bytes;
        }
        for (std::size_t bytes : *composed) {
            drawnOnce += 2 * bytes;
            wholeFrames += screenBytes;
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
