#pragma once
// What the device and an app say to each other. The device makes a Unix socket pair of kind
// SOCK_SEQPACKET before it starts the app and hands the app its end as descriptor number
// KT8_DEVICE_SOCKET names; one message is one packet, so neither side ever reads half of one.
//
// Frames do not travel through the socket: the app makes one shared-memory buffer (a memfd) that
// holds a whole screen in either orientation and passes it once, with FrameBuffer. After drawing
// a frame into it the app sends Frame and draws nothing more until the device answers FrameShown,
// so the device never reads a frame that is being drawn over.
//
// Both sides are built from this one header and neither trusts the other: a packet of the wrong
// size or kind is refused, a frame that does not fit its buffer is not read, text is bounded.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kt8::protocol {

// The environment variable that names the app's end of the socket.
inline constexpr const char* kSocketVariable = "KT8_DEVICE_SOCKET";
// The longest text a message may carry (a script line or the reason a command failed).
inline constexpr std::size_t kMaxText = 16 * 1024;

enum class Kind : std::uint32_t {
    // device to app
    Touch = 1,   // finger, phase (the toolkit's touch phases), point x, y in the app's points
    Scroll,      // point x, y and the distance dx, dy in points
    Turn,        // orientation: 1 portrait, 3 landscape
    Background,  // the app leaves the screen but keeps running
    Foreground,  // the app is on the screen again
    FrameShown,  // serial: the device has taken that frame
    Command,     // serial, text: one line of an automation script for the app to play
    Ping,        // serial: the device asks whether the app still answers
    // app to device
    FrameBuffer = 100,  // the buffer's size in bytes, with its descriptor
    Frame,              // serial, width, height, stride: a frame is in the buffer
    CommandDone,        // serial, ok, text: why it failed
    Pong,               // serial
};

// A finger's phase, numbered as the toolkit numbers its touch phases.
enum TouchPhase : std::int32_t { kTouchBegan = 0, kTouchMoved = 1, kTouchEnded = 3, kTouchCancelled = 4 };

struct Message {
    explicit Message(Kind of = {}) : kind(of) {}

    Kind kind;
    std::uint32_t serial = 0;
    std::int32_t number[4] =
        {};                // Touch: finger, phase; Turn: orientation; Frame: width, height, stride; CommandDone: ok
    double point[4] = {};  // Touch: x, y; Scroll: x, y, dx, dy
    std::string text;
};

// A message and the descriptor that came with it (FrameBuffer's memfd), or nothing.
struct Received {
    Message message;
    int descriptor = -1;  // the receiver owns it
};

enum class ReadResult { Message, Closed, WouldBlock, Refused };

// Sends one message, with `descriptor` attached when it is not -1. False when the peer is gone.
bool send(int socket, const Message& message, int descriptor = -1);
// Reads one message without waiting when `socket` is non-blocking. A packet that is not a well-
// formed message is consumed and answered Refused.
ReadResult receive(int socket, Received& into);

// The size of a frame of `width` by `height` pixels at `stride` bytes a row, when it is sane and
// fits in `capacity` bytes.
std::optional<std::size_t> frameBytes(std::int32_t width, std::int32_t height, std::int32_t stride,
                                      std::size_t capacity);

}  // namespace kt8::protocol
