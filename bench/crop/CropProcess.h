#pragma once
// Running this build's `kt8 crop` as a person would, on the benchmarks' framing of a camera
// photo: a pinch to 1.2 and a twist of 0.1309 radians (7.5 degrees).
#include <filesystem>
#include <string>
#include <vector>

#include "bench/RunProgram.h"

namespace kt8::bench {

constexpr const char* kCropScale = "1.2";
constexpr const char* kCropRadians = "0.1309";
constexpr double kCropDegrees = 7.5;

// The command line that frames `photo` and saves it to `out`, for `runProgram`.
std::vector<std::string> kt8CropCommand(const std::filesystem::path& photo, const std::filesystem::path& out);

}  // namespace kt8::bench
