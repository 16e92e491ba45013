// Keyboard builds with and without the hook library, each against a reference timed in the same
// run. Registration order is run order, and it matters: the library cannot be unloaded.
#include <iostream>

#include "bench/keyboard_benchmarks.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kt8::bench::KeyboardEnvironment environment;
    std::string error;
    if (!environment.open(&error)) {
        std::cerr << "kt8-bench-keyboard: " << error << "\n";
        return 1;
    }
    kt8::bench::registerColourModeBenchmarks(environment);
    kt8::bench::registerImageModeBenchmarks(environment);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
