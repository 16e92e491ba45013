#pragma once
// Pictures that compress as a photograph does, for timing the saved-picture path.
#include <cstdint>
#include <vector>

namespace kt8::bench {

// An opaque PNG of smooth colour gradients with sensor-like noise, made by the platform's encoder.
std::vector<std::uint8_t> photoLikePNG(int width, int height);

// The background that `kt8 crop` saves from the benchmarks' camera photo framed as in the Save
// benchmark; empty when it could not be made.
std::vector<std::uint8_t> savedCameraBackground();

}  // namespace kt8::bench
