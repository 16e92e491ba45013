#pragma once
// Pictures that compress as a photograph does, for timing the saved-picture path.
#include <cstdint>
#include <vector>

namespace kt8::bench {

// An opaque PNG of smooth colour gradients with sensor-like noise, made by the platform's encoder.
std::vector<std::uint8_t> photoLikePNG(int width, int height);

}  // namespace kt8::bench
