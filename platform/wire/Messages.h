#pragma once
// What the device and an app say to each other: one type per message, in each direction.
//
// The device makes a Unix socket pair of kind SOCK_SEQPACKET before it starts the app and hands
// the app its end; one message is one packet, so neither side ever reads half of one. Each side
// greets the other with Hello before anything else, and one that hears another version ends the
// connection: the two are built from the same tree or not at all.
//
// Frames do not travel through the socket: the app makes one shared-memory buffer (a memfd) that
// holds two surfaces, each a whole screen in either orientation, and passes it once, with
// FrameBuffer. The app draws into one surface while the device shows the other: after drawing a
// frame it sends Frame, naming the surface and the rectangles that differ from the frame before,
// and draws nothing more until the device answers FrameShown. From then on the device shows that
// surface and the app draws into the other, so neither ever reads what is being drawn over.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace kt8::wire {

// Raised whenever a message changes shape or meaning.
inline constexpr std::uint32_t kVersion = 3;

// The longest text one message carries: a script line, the reason a command failed, typed text.
// A longer one is refused when it is sent, never cut.
inline constexpr std::size_t kMaxText = 64 * 1024;

// The most rectangles a frame names as changed; the app sends the box around them all past that.
inline constexpr std::size_t kMaxDamageRects = 16;

// A part of a frame in pixels, from its top-left corner.
struct PixelArea {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PixelArea&) const = default;
};

// A finger's phase: the toolkit's, less Stationary, which the device never reports.
enum class TouchPhase : std::uint8_t { Began, Moved, Ended, Cancelled };
// Which way up the device is held: the home button below, or to the right.
enum class Orientation : std::uint8_t { Portrait, LandscapeRight };
// A key the device presses in the app by its name, not its place on a keyboard. The arrows move
// the caret of whatever takes typing; the on-screen keyboard has none.
enum class Key : std::uint8_t { Delete, Return, Left, Right, Up, Down };

// The largest value of each enum that travels, so that a reader can refuse the rest.
template <typename Enum>
inline constexpr Enum kLastOf = Enum{};
template <>
inline constexpr TouchPhase kLastOf<TouchPhase> = TouchPhase::Cancelled;
template <>
inline constexpr Orientation kLastOf<Orientation> = Orientation::LandscapeRight;
template <>
inline constexpr Key kLastOf<Key> = Key::Down;

// Every message has a kind number on the wire, a name for the reasons a packet is refused, and
// `fieldsOf`, its fields in the order they travel, which is also their declaration order. Hello is
// kind 0 in both directions and keeps its shape for ever, so that any version can read it.

// The device to the app.
namespace toApp {

struct Hello {
    static constexpr std::uint8_t kKind = 0;
    static constexpr const char* kName = "Hello";
    std::uint32_t version = kVersion;
    static auto fieldsOf(auto& m) { return std::tie(m.version); }
    bool operator==(const Hello&) const = default;
};

// A finger at a point in the app's window, in points.
struct Touch {
    static constexpr std::uint8_t kKind = 1;
    static constexpr const char* kName = "Touch";
    std::int32_t finger = 0;
    TouchPhase phase = TouchPhase::Began;
    double x = 0;
    double y = 0;
    static auto fieldsOf(auto& m) { return std::tie(m.finger, m.phase, m.x, m.y); }
    bool operator==(const Touch&) const = default;
};

// A wheel or a trackpad scrolled by dx, dy points over the point x, y.
struct Scroll {
    static constexpr std::uint8_t kKind = 2;
    static constexpr const char* kName = "Scroll";
    double x = 0;
    double y = 0;
    double dx = 0;
    double dy = 0;
    static auto fieldsOf(auto& m) { return std::tie(m.x, m.y, m.dx, m.dy); }
    bool operator==(const Scroll&) const = default;
};

struct Turn {
    static constexpr std::uint8_t kKind = 3;
    static constexpr const char* kName = "Turn";
    Orientation orientation = Orientation::Portrait;
    static auto fieldsOf(auto& m) { return std::tie(m.orientation); }
    bool operator==(const Turn&) const = default;
};

// The app leaves the screen but keeps running.
struct Background {
    static constexpr std::uint8_t kKind = 4;
    static constexpr const char* kName = "Background";
    static auto fieldsOf(auto&) { return std::tie(); }
    bool operator==(const Background&) const = default;
};

// The app is on the screen again.
struct Foreground {
    static constexpr std::uint8_t kKind = 5;
    static constexpr const char* kName = "Foreground";
    static auto fieldsOf(auto&) { return std::tie(); }
    bool operator==(const Foreground&) const = default;
};

// The device has taken the frame of that serial; the app may draw the next.
struct FrameShown {
    static constexpr std::uint8_t kKind = 6;
    static constexpr const char* kName = "FrameShown";
    std::uint32_t serial = 0;
    static auto fieldsOf(auto& m) { return std::tie(m.serial); }
    bool operator==(const FrameShown&) const = default;
};

// One line of an automation script for the app to play; answered by CommandDone of its serial.
struct Command {
    static constexpr std::uint8_t kKind = 7;
    static constexpr const char* kName = "Command";
    std::uint32_t serial = 0;
    std::string line;
    static auto fieldsOf(auto& m) { return std::tie(m.serial, m.line); }
    bool operator==(const Command&) const = default;
};

// The device asks whether the app still answers; answered by Pong of its serial.
struct Ping {
    static constexpr std::uint8_t kKind = 8;
    static constexpr const char* kName = "Ping";
    std::uint32_t serial = 0;
    static auto fieldsOf(auto& m) { return std::tie(m.serial); }
    bool operator==(const Ping&) const = default;
};

// Text typed on the device's keyboard, in UTF-8, for whatever takes typing in the app.
struct TypeText {
    static constexpr std::uint8_t kKind = 9;
    static constexpr const char* kName = "TypeText";
    std::string text;
    static auto fieldsOf(auto& m) { return std::tie(m.text); }
    bool operator==(const TypeText&) const = default;
};

// A key that types no text, pressed once.
struct PressKey {
    static constexpr std::uint8_t kKind = 10;
    static constexpr const char* kName = "PressKey";
    Key key = Key::Delete;
    static auto fieldsOf(auto& m) { return std::tie(m.key); }
    bool operator==(const PressKey&) const = default;
};

}  // namespace toApp

using ToApp = std::variant<toApp::Hello, toApp::Touch, toApp::Scroll, toApp::Turn, toApp::Background, toApp::Foreground,
                           toApp::FrameShown, toApp::Command, toApp::Ping, toApp::TypeText, toApp::PressKey>;

// The app to the device.
namespace toDevice {

struct Hello {
    static constexpr std::uint8_t kKind = 0;
    static constexpr const char* kName = "Hello";
    std::uint32_t version = kVersion;
    static auto fieldsOf(auto& m) { return std::tie(m.version); }
    bool operator==(const Hello&) const = default;
};

// The shared buffer the app draws its frames into: kSurfaces surfaces one after the other, each
// of width * height * 4 bytes, enough for a screen of width by height pixels in either
// orientation. The buffer's descriptor comes with it, and with no other message.
struct FrameBuffer {
    static constexpr std::uint8_t kKind = 101;
    static constexpr const char* kName = "FrameBuffer";
    static constexpr bool kCarriesDescriptor = true;
    static constexpr std::uint32_t kSurfaces = 2;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    static auto fieldsOf(auto& m) { return std::tie(m.width, m.height); }
    bool operator==(const FrameBuffer&) const = default;
};

// A frame of width by height pixels, rows stride bytes apart, lies at the start of surface
// `surface`. It differs from the frame before it only inside `damage` (each rectangle inside the
// frame, at most kMaxDamageRects of them); the first frame, and one of another size, names its
// whole.
struct Frame {
    static constexpr std::uint8_t kKind = 102;
    static constexpr const char* kName = "Frame";
    std::uint32_t serial = 0;
    std::uint8_t surface = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
    std::vector<PixelArea> damage;
    static auto fieldsOf(auto& m) { return std::tie(m.serial, m.surface, m.width, m.height, m.stride, m.damage); }
    // Why the fields cannot describe a frame, beyond what their types say; both ends refuse such a
    // frame, the sender before it goes.
    std::optional<std::string> refusal() const {
        if (surface >= FrameBuffer::kSurfaces) return "no surface is numbered " + std::to_string(surface);
        if (damage.size() > kMaxDamageRects)
            return std::to_string(damage.size()) + " damaged rectangles, more than the " +
                   std::to_string(kMaxDamageRects) + " a frame may name";
        for (const PixelArea& a : damage)
            if (a.width == 0 || a.height == 0 || std::uint64_t{a.x} + a.width > width ||
                std::uint64_t{a.y} + a.height > height)
                return "a damaged rectangle of " + std::to_string(a.width) + " by " + std::to_string(a.height) +
                       " at " + std::to_string(a.x) + ", " + std::to_string(a.y) + " outside the " +
                       std::to_string(width) + " by " + std::to_string(height) + " frame";
        return std::nullopt;
    }
    bool operator==(const Frame&) const = default;
};

// The command of that serial has been played; when it failed, `reason` says why.
struct CommandDone {
    static constexpr std::uint8_t kKind = 103;
    static constexpr const char* kName = "CommandDone";
    std::uint32_t serial = 0;
    bool ok = true;
    std::string reason;
    static auto fieldsOf(auto& m) { return std::tie(m.serial, m.ok, m.reason); }
    bool operator==(const CommandDone&) const = default;
};

struct Pong {
    static constexpr std::uint8_t kKind = 104;
    static constexpr const char* kName = "Pong";
    std::uint32_t serial = 0;
    static auto fieldsOf(auto& m) { return std::tie(m.serial); }
    bool operator==(const Pong&) const = default;
};

}  // namespace toDevice

using ToDevice =
    std::variant<toDevice::Hello, toDevice::FrameBuffer, toDevice::Frame, toDevice::CommandDone, toDevice::Pong>;

// Whether a message of this type comes with a descriptor; every other one is closed on arrival.
template <typename Message>
constexpr bool carriesDescriptor() {
    if constexpr (requires { Message::kCarriesDescriptor; })
        return Message::kCarriesDescriptor;
    else
        return false;
}

}  // namespace kt8::wire
