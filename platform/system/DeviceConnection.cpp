// The "device" front end: an app started by the device. Touches, scrolls, turns and script lines
// come in through the socket the device gave it; frames go out through one shared buffer. The
// app runs until the device closes its end, which is how the device quits an app.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>

#include "platform/graphics/bitmap.h"
#include "platform/system/DeviceProtocol.h"
#include "platform/system/LaunchEnvironment.h"
#include "platform/system/ScriptPlayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

namespace kt8 {

namespace {

using protocol::Kind;
using protocol::Message;

// The shared buffer an app draws its frames into: big enough for the screen in either
// orientation, made once.
class FrameBuffer {
public:
    ~FrameBuffer() {
        if (pixels_) ::munmap(pixels_, capacity_);
        if (fd_ >= 0) ::close(fd_);
    }
    bool make(std::size_t capacity) {
        fd_ = ::memfd_create("kt8-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(capacity)) != 0) return false;
        void* mapped = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (mapped == MAP_FAILED) return false;
        pixels_ = static_cast<std::uint8_t*>(mapped);
        capacity_ = capacity;
        return true;
    }
    int descriptor() const { return fd_; }
    std::size_t capacity() const { return capacity_; }
    std::uint8_t* pixels() const { return pixels_; }

private:
    int fd_ = -1;
    std::uint8_t* pixels_ = nullptr;
    std::size_t capacity_ = 0;
};

class DeviceFrontEnd : public FrontEnd {
public:
    void prepare() override {
        prepareLaunchEnvironment();
        const char* name = std::getenv(protocol::kSocketVariable);
        char* end = nullptr;
        const long fd = name ? std::strtol(name, &end, 10) : -1;
        if (name && end != name && *end == '\0' && fd >= 0 && fd < 65536) socket_ = static_cast<int>(fd);
    }

    int run(UIApplication& app) override;

private:
    bool startFrames();
    void handle(UIApplication& app, const Message& message);
    void playCommand(UIApplication& app, const Message& message);
    // Reads what the device sent; false once it has gone.
    bool readMessages(UIApplication& app, bool wait);
    void sendFrameIfNeeded(UIApplication& app);
    // Until the device has taken the frame in flight, messages other than its answer wait.
    bool waitForFrameShown();

    int socket_ = -1;
    FrameBuffer frames_;
    std::optional<gfx::Bitmap> frame_;  // drawn here, then copied into the shared buffer
    std::uint32_t frameSerial_ = 0;
    bool frameInFlight_ = false;
    bool connected_ = true;
    std::deque<Message> postponed_;
};

bool DeviceFrontEnd::startFrames() {
    const ScreenTraits& screen = screenTraits();
    const auto width = static_cast<std::size_t>(std::lround(screen.size.width * screen.scale));
    const auto height = static_cast<std::size_t>(std::lround(screen.size.height * screen.scale));
    if (!frames_.make(width * height * 4)) return false;
    Message hello{Kind::FrameBuffer};
    hello.number[0] = static_cast<std::int32_t>(width);
    hello.number[1] = static_cast<std::int32_t>(height);
    return protocol::send(socket_, hello, frames_.descriptor());
}

int DeviceFrontEnd::run(UIApplication& app) {
    if (socket_ < 0) {
        std::cerr << "app: started without a device (" << protocol::kSocketVariable << " names no socket)\n";
        return 1;
    }
    if (!startFrames()) {
        std::cerr << "app: cannot make the frame buffer\n";
        return 1;
    }
    app.runPendingWork();
    sendFrameIfNeeded(app);
    while (connected_) {
        if (!readMessages(app, true)) break;
        app.runPendingWork();
        sendFrameIfNeeded(app);
    }
    return 0;
}

bool DeviceFrontEnd::readMessages(UIApplication& app, bool wait) {
    while (!postponed_.empty()) {
        Message next = std::move(postponed_.front());
        postponed_.pop_front();
        handle(app, next);
    }
    int timeout = 0;
    if (wait) {
        const std::optional<double> due = app.secondsUntilNextTimer();
        timeout = due ? static_cast<int>(std::ceil(std::max(0.0, *due) * 1000)) : -1;
    }
    pollfd watch{socket_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, timeout);
    if (ready <= 0) return true;
    while (connected_) {
        protocol::Received received;
        switch (protocol::receive(socket_, received)) {
        case protocol::ReadResult::Message:
            if (received.descriptor >= 0) ::close(received.descriptor);
            handle(app, received.message);
            break;
        case protocol::ReadResult::Refused: break;
        case protocol::ReadResult::WouldBlock: return true;
        case protocol::ReadResult::Closed: connected_ = false; break;
        }
        pollfd more{socket_, POLLIN, 0};
        if (::poll(&more, 1, 0) <= 0) return connected_;
    }
    return false;
}

void DeviceFrontEnd::handle(UIApplication& app, const Message& message) {
    const CGPoint point = CGPointMake(static_cast<CGFloat>(message.point[0]), static_cast<CGFloat>(message.point[1]));
    switch (message.kind) {
    case Kind::Touch:
        if (message.number[1] >= UITouchPhaseBegan && message.number[1] <= UITouchPhaseCancelled)
            app.touch(message.number[0], static_cast<UITouchPhase>(message.number[1]), point);
        break;
    case Kind::Scroll:
        if (UIWindow* window = app.keyWindow();
            window && window->scrollWheel(point, CGPointMake(static_cast<CGFloat>(message.point[2]),
                                                             static_cast<CGFloat>(message.point[3]))))
            app.setNeedsDisplay();
        break;
    case Kind::Turn:
        if (message.number[0] == UIInterfaceOrientationPortrait ||
            message.number[0] == UIInterfaceOrientationLandscapeRight)
            app.setInterfaceOrientation(static_cast<UIInterfaceOrientation>(message.number[0]));
        break;
    case Kind::Background: app.enterBackground(); break;
    case Kind::Foreground: app.enterForeground(); break;
    case Kind::FrameShown:
        if (message.serial == frameSerial_) frameInFlight_ = false;
        break;
    case Kind::Command: playCommand(app, message); break;
    case Kind::Ping: {
        Message pong{Kind::Pong};
        pong.serial = message.serial;
        connected_ = protocol::send(socket_, pong) && connected_;
        break;
    }
    default: break;
    }
}

// A script line played in the app, then the frame that shows its outcome, then the answer: the
// device reads them in that order, so its screen is up to date when it hears the command is done.
void DeviceFrontEnd::playCommand(UIApplication& app, const Message& message) {
    Message done{Kind::CommandDone};
    done.serial = message.serial;
    const script::Parsed parsed = script::parse(message.text);
    std::optional<script::Failure> failure = parsed.failure;
    if (!failure) {
        ScriptPlayer player(app, "/");
        failure = player.play(parsed.commands);
    }
    if (failure) done.text = failure->reason;
    done.number[0] = failure ? 0 : 1;
    if (waitForFrameShown()) sendFrameIfNeeded(app);
    connected_ = protocol::send(socket_, done) && connected_;
}

bool DeviceFrontEnd::waitForFrameShown() {
    while (frameInFlight_ && connected_) {
        pollfd watch{socket_, POLLIN, 0};
        if (::poll(&watch, 1, -1) < 0 && errno != EINTR) connected_ = false;
        protocol::Received received;
        switch (protocol::receive(socket_, received)) {
        case protocol::ReadResult::Message:
            if (received.descriptor >= 0) ::close(received.descriptor);
            if (received.message.kind == Kind::FrameShown && received.message.serial == frameSerial_)
                frameInFlight_ = false;
            else
                postponed_.push_back(std::move(received.message));
            break;
        case protocol::ReadResult::Closed: connected_ = false; break;
        default: break;
        }
    }
    return connected_;
}

void DeviceFrontEnd::sendFrameIfNeeded(UIApplication& app) {
    if (frameInFlight_ || !connected_) return;
    if (!app.renderIfNeeded(frame_)) return;
    const auto& frame = frame_;
    const auto bytes = protocol::frameBytes(frame->width(), frame->height(), frame->stride(), frames_.capacity());
    if (!bytes) return;
    std::memcpy(frames_.pixels(), frame->data(), *bytes);
    Message message{Kind::Frame};
    message.serial = ++frameSerial_;
    message.number[0] = frame->width();
    message.number[1] = frame->height();
    message.number[2] = frame->stride();
    frameInFlight_ = true;
    connected_ = protocol::send(socket_, message);
}

[[maybe_unused]] const bool registered = [] {
    registerFrontEnd("device", [] { return std::make_unique<DeviceFrontEnd>(); });
    return true;
}();

}  // namespace

}  // namespace kt8
