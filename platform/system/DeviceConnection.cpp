// The "device" front end: an app started by the device. Touches, scrolls, turns and script lines
// come in through the socket the device gave it; frames are drawn straight into the two surfaces
// of a buffer shared with the device, and only their damage is named on the socket. The
// app runs until the device closes its end, which is how the device quits an app.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/bitmap_region.h"
#include "platform/graphics/damage.h"
#include "platform/keyboard/KeyboardTyping.h"
#include "platform/system/LaunchEnvironment.h"
#include "platform/system/ScriptPlayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextView.h"
#include "platform/wire/Channel.h"
#include "platform/wire/FrameSize.h"

namespace kt8 {

namespace {

namespace toApp = wire::toApp;
namespace toDevice = wire::toDevice;

// The shared buffer an app draws its frames into: two surfaces, each big enough for the screen in
// either orientation, made once.
class SharedSurfaces {
public:
    ~SharedSurfaces() {
        if (pixels_) ::munmap(pixels_, surfaceBytes_ * kSurfaces);
        if (fd_ >= 0) ::close(fd_);
    }
    bool make(std::size_t surfaceBytes) {
        fd_ = ::memfd_create("kt8-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        const std::size_t bytes = surfaceBytes * kSurfaces;
        if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(bytes)) != 0) return false;
        void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (mapped == MAP_FAILED) return false;
        pixels_ = static_cast<std::uint8_t*>(mapped);
        surfaceBytes_ = surfaceBytes;
        return true;
    }
    int descriptor() const { return fd_; }
    std::size_t surfaceBytes() const { return surfaceBytes_; }
    std::uint8_t* surface(std::size_t index) const { return pixels_ + index * surfaceBytes_; }

    static constexpr std::size_t kSurfaces = toDevice::FrameBuffer::kSurfaces;

private:
    int fd_ = -1;
    std::uint8_t* pixels_ = nullptr;
    std::size_t surfaceBytes_ = 0;
};

// Delete and return are keys of the on-screen keyboard and are pressed there; the arrows, which it
// lacks, step the caret of the first responder that has one, in their turn among the keys typed.
void pressKeyIn(UIApplication& app, wire::Key key) {
    const auto step = [&app](UITextView::CaretStep direction) {
        afterHostTyping([&app, direction] {
            UIWindow* window = app.keyWindow();
            if (auto* text = window ? dynamic_cast<UITextView*>(window->firstResponder()) : nullptr)
                text->stepCaret(direction);
        });
    };
    switch (key) {
    case wire::Key::Delete: pressKeyFromHost(NamedKey::Delete); return;
    case wire::Key::Return: pressKeyFromHost(NamedKey::Return); return;
    case wire::Key::Left: step(UITextView::CaretStep::Left); return;
    case wire::Key::Right: step(UITextView::CaretStep::Right); return;
    case wire::Key::Up: step(UITextView::CaretStep::Up); return;
    case wire::Key::Down: step(UITextView::CaretStep::Down); return;
    }
}

UITouchPhase toolkitPhase(wire::TouchPhase phase) {
    switch (phase) {
    case wire::TouchPhase::Began: return UITouchPhaseBegan;
    case wire::TouchPhase::Moved: return UITouchPhaseMoved;
    case wire::TouchPhase::Ended: return UITouchPhaseEnded;
    case wire::TouchPhase::Cancelled: return UITouchPhaseCancelled;
    }
    return UITouchPhaseCancelled;
}

UIInterfaceOrientation toolkitOrientation(wire::Orientation orientation) {
    return orientation == wire::Orientation::Portrait ? UIInterfaceOrientationPortrait
                                                      : UIInterfaceOrientationLandscapeRight;
}

class DeviceFrontEnd : public FrontEnd {
public:
    void prepare() override {
        prepareLaunchEnvironment();
        const char* name = std::getenv(wire::kSocketVariable);
        char* end = nullptr;
        const long fd = name ? std::strtol(name, &end, 10) : -1;
        if (name && end != name && *end == '\0' && fd >= 0 && fd < 65536) socket_ = static_cast<int>(fd);
    }

    int run(UIApplication& app) override;

private:
    bool startFrames();
    void handle(UIApplication& app, wire::ToApp&& message);
    void playCommand(UIApplication& app, const toApp::Command& command);
    // Waits up to `timeout` (for ever without one) for the device, then hands each message that
    // came to `take`. False once the connection has ended.
    bool receive(std::optional<std::chrono::milliseconds> timeout, const std::function<void(wire::ToApp&&)>& take);
    void sendFrameIfNeeded(UIApplication& app);
    // Until the device has taken the frame in flight, messages other than its answer wait.
    bool waitForFrameShown();
    // The app's exit status once the connection has ended: the device closing its end is how it
    // quits an app; anything else is told on stderr.
    int farewell() const;

    int socket_ = -1;
    std::optional<wire::AppChannel> channel_;
    // Brings the surface about to be drawn up to the frame the device holds, so that drawing only
    // what changed since that frame is enough; asks for the whole screen where it cannot.
    bool prepareBackSurface(UIApplication& app);

    SharedSurfaces surfaces_;
    // Each surface as a bitmap of the frame last drawn into it; the device holds the one that is
    // not `back_`, which the app draws into next.
    std::array<std::optional<gfx::Bitmap>, SharedSurfaces::kSurfaces> drawn_;
    std::size_t back_ = 0;
    // What the last frame changed: the back surface lacks it until it is copied over.
    std::vector<gfx::PixelRect> lastChange_;
    std::uint32_t frameSerial_ = 0;
    bool frameInFlight_ = false;
    std::deque<wire::ToApp> postponed_;
    // One player for every line, so that a finger one line presses is still down at the next.
    std::optional<ScriptPlayer> player_;
};

bool DeviceFrontEnd::startFrames() {
    const ScreenTraits& screen = screenTraits();
    const auto width = static_cast<std::uint32_t>(std::lround(screen.size.width * screen.scale));
    const auto height = static_cast<std::uint32_t>(std::lround(screen.size.height * screen.scale));
    if (!surfaces_.make(std::size_t{width} * height * 4)) return false;
    return static_cast<bool>(channel_->send(toDevice::FrameBuffer{width, height}, surfaces_.descriptor()));
}

int DeviceFrontEnd::run(UIApplication& app) {
    if (socket_ < 0) {
        std::cerr << "app: started without a device (" << wire::kSocketVariable << " names no socket)\n";
        return 1;
    }
    channel_.emplace(wire::Descriptor(socket_));
    if (!startFrames()) {
        if (!channel_->open()) return farewell();
        std::cerr << "app: cannot make the frame buffer\n";
        return 1;
    }
    app.runPendingWork();
    sendFrameIfNeeded(app);
    while (channel_->open()) {
        while (!postponed_.empty()) {
            wire::ToApp next = std::move(postponed_.front());
            postponed_.pop_front();
            handle(app, std::move(next));
        }
        std::optional<std::chrono::milliseconds> timeout;
        if (const std::optional<double> due = app.secondsUntilNextTimer())
            timeout = std::chrono::milliseconds(static_cast<long>(std::ceil(std::max(0.0, *due) * 1000)));
        receive(timeout, [&](wire::ToApp&& message) { handle(app, std::move(message)); });
        app.runPendingWork();
        sendFrameIfNeeded(app);
    }
    return farewell();
}

int DeviceFrontEnd::farewell() const {
    switch (channel_->end()) {
    case wire::AppChannel::End::None:
    case wire::AppChannel::End::Closed: return 0;
    case wire::AppChannel::End::WrongVersion:
        if (const auto version = channel_->peerVersion())
            std::cerr << "app: the device speaks protocol version " << *version << ", this app version "
                      << wire::kVersion << "\n";
        else
            std::cerr << "app: the device did not say which protocol version it speaks (" << channel_->endReason()
                      << ")\n";
        return 1;
    case wire::AppChannel::End::Overflowed:
        std::cerr << "app: the device stopped reading: " << channel_->endReason() << "\n";
        return 1;
    }
    return 1;
}

bool DeviceFrontEnd::receive(std::optional<std::chrono::milliseconds> timeout,
                             const std::function<void(wire::ToApp&&)>& take) {
    if (channel_->wait(timeout))
        while (auto received = channel_->receive()) take(std::move(received->message));
    return channel_->open();
}

void DeviceFrontEnd::handle(UIApplication& app, wire::ToApp&& message) {
    if (const auto* touch = std::get_if<toApp::Touch>(&message)) {
        app.touch(touch->finger, toolkitPhase(touch->phase),
                  CGPointMake(static_cast<CGFloat>(touch->x), static_cast<CGFloat>(touch->y)));
    } else if (const auto* scroll = std::get_if<toApp::Scroll>(&message)) {
        if (UIWindow* window = app.keyWindow())
            (void)window->scrollWheel(CGPointMake(static_cast<CGFloat>(scroll->x), static_cast<CGFloat>(scroll->y)),
                                      CGPointMake(static_cast<CGFloat>(scroll->dx), static_cast<CGFloat>(scroll->dy)));
    } else if (const auto* turn = std::get_if<toApp::Turn>(&message)) {
        app.setInterfaceOrientation(toolkitOrientation(turn->orientation));
    } else if (std::holds_alternative<toApp::Background>(message)) {
        app.enterBackground();
    } else if (std::holds_alternative<toApp::Foreground>(message)) {
        app.enterForeground();
    } else if (const auto* shown = std::get_if<toApp::FrameShown>(&message)) {
        if (shown->serial == frameSerial_) frameInFlight_ = false;
    } else if (const auto* command = std::get_if<toApp::Command>(&message)) {
        playCommand(app, *command);
    } else if (const auto* ping = std::get_if<toApp::Ping>(&message)) {
        (void)channel_->send(toDevice::Pong{ping->serial});
    } else if (const auto* typed = std::get_if<toApp::TypeText>(&message)) {
        // A person typing with no keyboard up, or a character no key has, types nothing, as on a phone.
        typeTextFromHost(typed->text);
    } else if (const auto* key = std::get_if<toApp::PressKey>(&message)) {
        pressKeyIn(app, key->key);
    }
}

// A script line played in the app, then the frame that shows its outcome, then the answer: the
// device reads them in that order, so its screen is up to date when it hears the command is done.
void DeviceFrontEnd::playCommand(UIApplication& app, const toApp::Command& command) {
    toDevice::CommandDone done{command.serial, true, {}};
    const script::Parsed parsed = script::parse(command.line);
    std::optional<script::Failure> failure = parsed.failure;
    if (!failure) {
        if (!player_) player_.emplace(app, "/");
        failure = player_->play(parsed.commands);
    }
    if (failure) {
        done.ok = false;
        done.reason = failure->reason;
    }
    if (waitForFrameShown()) sendFrameIfNeeded(app);
    // A reason too long to carry is answered with why, not cut.
    if (auto sent = channel_->send(done); !sent && channel_->open()) {
        done.reason = sent.error();
        (void)channel_->send(done);
    }
}

bool DeviceFrontEnd::waitForFrameShown() {
    while (frameInFlight_ && receive(std::nullopt, [&](wire::ToApp&& message) {
               const auto* shown = std::get_if<toApp::FrameShown>(&message);
               if (shown && shown->serial == frameSerial_)
                   frameInFlight_ = false;
               else
                   postponed_.push_back(std::move(message));
           })) {}
    return channel_->open();
}

bool DeviceFrontEnd::prepareBackSurface(UIApplication& app) {
    const UIWindow* window = app.keyWindow();
    if (!window) return false;
    const CGFloat scale = UIScreen::mainScreen()->scale();
    const CGRect bounds = window->bounds();
    const auto width = static_cast<std::uint32_t>(std::lround(double(bounds.size.width * scale)));
    const auto height = static_cast<std::uint32_t>(std::lround(double(bounds.size.height * scale)));
    if (!wire::frameBytes(width, height, width * 4, surfaces_.surfaceBytes())) return false;
    std::optional<gfx::Bitmap>& back = drawn_[back_];
    const std::optional<gfx::Bitmap>& front = drawn_[1 - back_];
    const auto isCurrent = [&](const std::optional<gfx::Bitmap>& b) {
        return b && b->width() == int(width) && b->height() == int(height);
    };
    const bool backWasCurrent = isCurrent(back);
    if (!backWasCurrent) back = gfx::Bitmap::over(surfaces_.surface(back_), width, height, width * 4);
    if (!back) return false;
    if (!isCurrent(front)) {
        // The first frame, or the first at this size: nothing drawn before can be built on.
        app.setNeedsDisplay();
    } else if (!backWasCurrent) {
        copyArea(*front, *back, {0, 0, int(width), int(height)});
    } else {
        for (const gfx::PixelRect& r : lastChange_) copyArea(*front, *back, r);
    }
    lastChange_.clear();
    return true;
}

void DeviceFrontEnd::sendFrameIfNeeded(UIApplication& app) {
    if (frameInFlight_ || !channel_->open() || !prepareBackSurface(app)) return;
    std::optional<gfx::Bitmap>& back = drawn_[back_];
    gfx::Damage drawn(back->width(), back->height());
    if (!app.renderIfNeeded(back, &drawn)) return;
    if (back->data() != surfaces_.surface(back_)) {
        // Drawn somewhere else after all (the window changed size while drawing): draw it again
        // where the device can see it.
        back.reset();
        app.setNeedsDisplay();
        return;
    }
    toDevice::Frame frame{frameSerial_ + 1,
                          static_cast<std::uint8_t>(back_),
                          static_cast<std::uint32_t>(back->width()),
                          static_cast<std::uint32_t>(back->height()),
                          static_cast<std::uint32_t>(back->stride()),
                          {}};
    for (const gfx::PixelRect& r : drawn.rects())
        frame.damage.push_back({static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                                static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height)});
    lastChange_.assign(drawn.rects().begin(), drawn.rects().end());
    back_ = 1 - back_;
    frameSerial_ = frame.serial;
    frameInFlight_ = static_cast<bool>(channel_->send(frame));
}

[[maybe_unused]] const bool registered = [] {
    registerFrontEnd("device", [] { return std::make_unique<DeviceFrontEnd>(); });
    return true;
}();

}  // namespace

}  // namespace kt8
