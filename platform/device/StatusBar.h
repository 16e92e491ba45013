#pragma once
// The strip at the top of the device's own screens that shows the time.
#include <chrono>
#include <string>
#include <string_view>

#include "platform/graphics/canvas.h"

namespace kt8::device {

inline constexpr double kStatusBarHeight = 20;  // points

// The local time as the status bar shows it: 24-hour "HH:MM".
std::string clockText(std::chrono::system_clock::time_point when);

// The strip across the top `width` points of the canvas with `clock` centred in it.
void drawStatusBar(gfx::Canvas& canvas, double width, std::string_view clock);

}  // namespace kt8::device
