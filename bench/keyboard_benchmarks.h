/*
 * Registers keyboard benchmarks against one shared environment, which must outlive their run.
 */
#pragma once
#include "bench/KeyboardEnvironment.h"

namespace kt8::bench {

void registerColourModeBenchmarks(KeyboardEnvironment& environment);
void registerImageModeBenchmarks(KeyboardEnvironment& environment);

}  // namespace kt8::bench
