#pragma once
// What the device's screen shows, drawn from the shell's state: the front app's last frame, its
// launch image until its first frame comes, the home screen or the app switcher, with the
// device's status bar and its clock over all but the switcher. It reads the shell and draws; it
// sends nothing and waits for nothing.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "platform/device/DeviceShell.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/damage.h"

namespace kt8::device {

class ScreenComposer {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit ScreenComposer(const DeviceShell& shell, Clock clock = std::chrono::system_clock::now)
        : shell_(shell), clock_(std::move(clock)) {}

    // Whether the screen would show something else than at the last `screen()`: another view,
    // a new frame, or the clock's next minute.
    bool changed() const { return !drawnFor_ || *drawnFor_ != current(); }
    // What the screen shows now, at device pixels. Null when nothing can be drawn; valid until
    // the next call.
    const gfx::Bitmap* screen();
    // Where the last screen() differs from the one before it, in pixels: only what the app in
    // front drew again, and the status bar when it changed. Nothing when all of it may differ.
    const std::optional<gfx::Damage>& changes() const { return changes_; }

private:
    // What the screen's picture depends on: the shell's view, the app in front, the frames the
    // apps have shown and the time the status bar shows.
    using State = std::tuple<std::uint64_t, const AppProcess*, std::uint64_t, std::string>;
    State current() const;
    std::optional<gfx::Bitmap> launchImage(const AppProcess& app) const;
    // The app's frame with the status bar over it: the app's surface is the device's one copy of
    // its frame, so only what the app drew again since the last screen is taken from it.
    void composeFrameOf(const AppProcess& front, const std::string& clock);
    void drawStatusBarOver(gfx::Bitmap& screen, const std::string& clock) const;

    const DeviceShell& shell_;
    Clock clock_;
    std::optional<State> drawnFor_;
    std::optional<gfx::Bitmap> drawn_;
    // Which app frame, and which time, `drawn_` shows; no app when it shows something else.
    pid_t drawnApp_ = 0;
    std::uint32_t drawnFrames_ = 0;
    std::string drawnClock_;
    std::optional<gfx::Damage> changes_;
};

}  // namespace kt8::device
