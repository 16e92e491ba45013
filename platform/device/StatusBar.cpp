#include "platform/device/StatusBar.h"

#include <ctime>

namespace kt8::device {

std::string clockText(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return "--:--";
    char text[8] = {};
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

void drawStatusBar(gfx::Canvas& canvas, double width, std::string_view clock) {
    // A light veil rather than a solid bar: the wallpaper shows through, the white time stays legible.
    canvas.fillRect({0, 0, width, kStatusBarHeight}, {0, 0, 0, 0.18});
    const gfx::TextStyle time{"Sans Bold 12", {1, 1, 1, 1}, gfx::TextAlignment::Center};
    canvas.drawText(clock, time, {0, 0, width, kStatusBarHeight});
}

}  // namespace kt8::device
