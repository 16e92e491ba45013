#pragma once
// What the device's screen shows, drawn from the shell's state: the front app's last frame, its
// launch image until its first frame comes, the home screen or the app switcher. It reads the
// shell and draws; it sends nothing and waits for nothing.
#include <cstdint>
#include <optional>
#include <tuple>

#include "platform/device/DeviceShell.h"
#include "platform/graphics/bitmap.h"

namespace kt8::device {

class ScreenComposer {
public:
    explicit ScreenComposer(const DeviceShell& shell) : shell_(shell) {}

    // Whether the screen would show something else than at the last `screen()`.
    bool changed() const { return !drawnFor_ || *drawnFor_ != current(); }
    // What the screen shows now, at device pixels. The front app's last frame is handed out as it
    // is, not copied; the rest is drawn afresh. Null when nothing can be drawn; valid until the
    // next call or the next pump of the shell.
    const gfx::Bitmap* screen();

private:
    // What the screen's picture depends on: the shell's view, the app in front and the frames
    // the apps have shown.
    using State = std::tuple<std::uint64_t, const AppProcess*, std::uint64_t>;
    State current() const;
    std::optional<gfx::Bitmap> launchImage(const AppProcess& app) const;

    const DeviceShell& shell_;
    std::optional<State> drawnFor_;
    std::optional<gfx::Bitmap> drawn_;
};

}  // namespace kt8::device
