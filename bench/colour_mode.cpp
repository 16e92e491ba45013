// Keyboard builds in colour mode, without and with the hook library, and the file work the
// library cannot avoid: the settings file tested for and read on every backdrop.
#include "bench/keyboard_benchmarks.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSFileManager.h"
#include "shared/Keytint8Files.h"

namespace kt8::bench {

namespace {

// With the library in colour mode the keyboard is dark; without it, the platform's light one.
void buildInColourMode(benchmark::State& state, KeyboardEnvironment& environment, bool withLibrary) {
    if (!prepare(state, environment, SettingsMode::Colour, withLibrary)) return;
    {
        NSAutoreleasePool pool;
        if (buildKeyboard(UIInterfaceOrientationPortrait).lightKeyboard == (withLibrary ? YES : NO)) {
            state.SkipWithError("the keyboard does not show the library's state");
            return;
        }
    }
    timeKeyboardBuilds(state);
}

// The library tests for the settings file twice per backdrop (colour mode, image mode) and reads
// it once for each test that finds it plus once for each of its two colour reads: four reads in
// colour mode. Three, leaving out the image-mode test's read, is timed too for comparison.
void settingsFileFloor(benchmark::State& state) {
    const auto reads = state.range(0);
    const NSFileManager* files = NSFileManager::defaultManager();
    for (auto _ : state) {
        NSAutoreleasePool pool;
        for (int test = 0; test < 2; ++test) benchmark::DoNotOptimize(files->fileExistsAtPath(kKT8SettingsPath));
        for (auto read = 0; read < reads; ++read)
            benchmark::DoNotOptimize(NSDictionary::dictionaryWithContentsOfFile(kKT8SettingsPath));
    }
}

// The library's overhead is a small difference between these timings, so each is the median of
// many short runs, which a busy machine disturbs less than a few long ones.
void manyShortRuns(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMicrosecond)->Repetitions(12)->MinTime(0.1);
}

}  // namespace

void registerColourModeBenchmarks(KeyboardEnvironment& environment) {
    benchmark::RegisterBenchmark("KeyboardBuild/colour/without_library", [&environment](benchmark::State& state) {
        buildInColourMode(state, environment, false);
    })->Apply(manyShortRuns);
    benchmark::RegisterBenchmark("SettingsFileFloor",
                                 [&environment](benchmark::State& state) {
                                     if (prepare(state, environment, SettingsMode::Colour, false))
                                         settingsFileFloor(state);
                                 })
        ->ArgName("reads")
        ->Arg(3)
        ->Arg(4)
        ->Apply(manyShortRuns);
    benchmark::RegisterBenchmark("KeyboardBuild/colour/with_library", [&environment](benchmark::State& state) {
        buildInColourMode(state, environment, true);
    })->Apply(manyShortRuns);
}

}  // namespace kt8::bench
