#pragma once
// What the device takes in from one app: its end of the app's socket, the frame buffer the app
// shares, and the frames it shows from it. The surface that holds the app's last frame is shown as
// it lies, without copying it.
//
// Nothing an app sends is trusted, and nothing it sends can make the device hold more than its
// screen and a bounded queue: the buffer is taken only when its surfaces are no larger than the
// screen (held either way) and it is sealed against shrinking, and only the first is taken; a
// frame is taken only when it fits the screen and its surface; a descriptor that comes with
// anything else is closed as it arrives; and what the app leaves unread is bounded by the
// channel, which ends when the app lets more pile up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/damage.h"
#include "platform/wire/Channel.h"
#include "platform/wire/FrameSize.h"

namespace kt8::device {

class AppConnection {
public:
    // Greets the app on `socket`; frames larger than `screen` are not taken.
    AppConnection(wire::Descriptor socket, wire::ScreenPixels screen);
    ~AppConnection();
    AppConnection(const AppConnection&) = delete;
    AppConnection& operator=(const AppConnection&) = delete;

    int socket() const { return channel_.descriptor(); }
    // Whether and why the channel ended (the app closed it, spoke another version, left too much
    // unread).
    const wire::DeviceChannel& channel() const { return channel_; }

    // As the channel sends: a message the app has no room for waits, up to the channel's bound.
    Result<void> send(const wire::ToApp& message) { return channel_.send(message); }
    // Sends what waited, then reads what the app sent without waiting, until nothing is left or the
    // channel ends: frames are taken and answered here, every other message goes to `onMessage`.
    void read(const std::function<void(const wire::ToDevice&)>& onMessage);

    // The app's last frame, read where the app drew it (null before its first), and how many
    // frames it has shown. The app draws only into its other surface until the device has taken
    // its next frame, so the pixels stay as they are until the next `read`.
    const gfx::Bitmap* lastFrame() const { return lastFrame_ ? &*lastFrame_ : nullptr; }
    std::uint32_t framesShown() const { return framesShown_; }
    // Where frame `to` differs from frame `from` (counted as framesShown counts them): the damage
    // of the frames in between and of `to`. Nothing (all of it may differ) when one of them changed
    // the frame's size or they are more than are remembered.
    std::optional<gfx::Damage> changesBetween(std::uint32_t from, std::uint32_t to) const;
    // The bytes of the app's frame buffer the device has mapped: none before it is taken.
    std::size_t mappedBytes() const { return bufferBytes_; }

private:
    void takeFrameBuffer(const wire::toDevice::FrameBuffer& buffer, wire::Descriptor descriptor);
    void takeFrame(const wire::toDevice::Frame& frame);

    wire::DeviceChannel channel_;
    wire::ScreenPixels screen_;
    // The frames whose damage is remembered, enough for the frames an app shows between two
    // uploads of a window.
    static constexpr std::uint32_t kRememberedFrames = 8;
    struct FrameChange {
        int width = 0;
        int height = 0;
        std::vector<wire::PixelArea> damage;
    };

    wire::Descriptor bufferFd_;
    std::uint8_t* buffer_ = nullptr;  // mapped for reading only
    std::size_t bufferBytes_ = 0;
    std::size_t surfaceBytes_ = 0;
    // A view of the surface that holds the last frame; the mapping is read-only, so it is only
    // ever handed out const.
    std::optional<gfx::Bitmap> lastFrame_;
    std::uint32_t framesShown_ = 0;
    std::array<FrameChange, kRememberedFrames> changes_;  // frame n's at n % kRememberedFrames
};

}  // namespace kt8::device
