// An app for the device's process tests that misbehaves as its bundle identifier's last part says:
//   crash-at-launch  aborts while it launches, before it has shown anything
//   crash-on-tap     dies of a segmentation fault when its screen is tapped
//   abort-on-tap     aborts when its screen is tapped
//   hang-on-tap      never answers again once its screen is tapped, and says so in the device's log
//                    ("hang-on-tap hangs")
//   busy-on-tap      reads nothing for two seconds when its screen is tapped, then carries on
//   garbage-on-tap   sends the device packets that mean nothing or lie, then carries on
//   wrong-version    greets the device with a protocol version it does not speak
//   hoard-on-tap     sends the device hundreds of messages with descriptors it has no use for
//   flood-on-tap     sends frames for ever and reads nothing the device answers
//   giant-frames     offers the device a frame buffer and a frame far larger than its screen
//                    before its own, which it then uses as any app does
//   sleepy           sleeps five seconds in its launch and five in each tap, and says in the
//                    device's log when it wakes ("sleepy woke from its launch", "... a tap")
//   mark-on-tap      well behaved: each tap on the centre turns the next of a row of small squares blue
//   fork-at-launch   starts a child in its launch that keeps the app's socket, ignores the signals
//                    that ask a process to end and sleeps for ever; a tap ends the app itself with
//                    status 3, its child left behind
// A tap that the app survives turns its screen from grey to green (but for the marker's).
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/foundation/NSLog.h"
#include "platform/wire/Channel.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "tests/frontends/TestScreen.h"
#include "tests/support/RawPackets.h"

namespace {

std::string misbehaviour() {
    const char* identifier = std::getenv("KT8_BUNDLE_ID");
    const std::string id = identifier ? identifier : "";
    return id.substr(id.rfind('.') + 1);
}

// A sanitizer's handler would turn the fault into an exit with a status; the device is to see
// the signal a plain build dies of.
[[noreturn]] void dieOf(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(127);
}

int deviceSocket() {
    const char* variable = std::getenv(kt8::wire::kSocketVariable);
    return variable ? std::atoi(variable) : -1;
}

void sendPacket(const std::vector<std::byte>& bytes, const std::vector<int>& descriptors = {}) {
    kt8::test::sendRawPacket(deviceSocket(), bytes, descriptors);
}

// A message beside the app's own channel, which keeps to the protocol.
void sendMessage(const kt8::wire::ToDevice& message, const std::vector<int>& descriptors = {}) {
    std::vector<std::byte> bytes;
    if (kt8::wire::encode(message, bytes)) sendPacket(bytes, descriptors);
}

// A Frame as a liar would write it, past what the codec lets anyone send.
std::vector<std::byte> lyingFrame(std::uint8_t surface, std::uint8_t count, kt8::wire::PixelArea area) {
    std::vector<std::byte> bytes{std::byte{kt8::wire::toDevice::Frame::kKind}};
    const auto u32 = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::byte>(value >> (8 * i)));
    };
    u32(1);
    bytes.push_back(std::byte{surface});
    u32(640);
    u32(1136);
    u32(2560);
    bytes.push_back(std::byte{count});
    for (int i = 0; i < count; ++i) {
        u32(area.x);
        u32(area.y);
        u32(area.width);
        u32(area.height);
    }
    return bytes;
}

void sendGarbage() {
    namespace toDevice = kt8::wire::toDevice;
    const std::string words = "not a message";
    sendPacket({reinterpret_cast<const std::byte*>(words.data()),
                reinterpret_cast<const std::byte*>(words.data() + words.size())});
    sendPacket({std::byte{200}});
    sendPacket({});
    sendPacket(std::vector<std::byte>(kt8::wire::kMaxPacket + 1, std::byte{103}));
    sendMessage(toDevice::Hello{});
    sendMessage(toDevice::Frame{0, 0, 100000, 100000, 400000, {}});
    sendMessage(toDevice::Frame{0, 1, 640, 1136, 0xFFFFF600, {{0, 0, 640, 1136}}});
    sendPacket(lyingFrame(0, kt8::wire::kMaxDamageRects + 1, {0, 0, 1, 1}));
    sendPacket(lyingFrame(0, 255, {0, 0, 1, 1}));
    sendPacket(lyingFrame(1, 1, {600, 1100, 41, 36}));
    sendPacket(lyingFrame(0, 1, {0, 0xFFFFFFF0, 1, 0x20}));
    sendPacket(lyingFrame(2, 1, {0, 0, 1, 1}));
    sendMessage(toDevice::CommandDone{0xFFFFFFFF, false, "an answer to nothing"});
    // Frame buffers after the first, and a pipe the device could not seal against shrinking
    // anyway: alone, with a second descriptor, and without any. Then descriptors on a message
    // that carries none.
    int pipe[2];
    if (::pipe(pipe) == 0) {
        sendMessage(toDevice::FrameBuffer{640, 1136}, {pipe[0]});
        sendMessage(toDevice::FrameBuffer{640, 1136}, {pipe[0], pipe[1]});
        sendMessage(toDevice::FrameBuffer{640, 1136});
        sendMessage(toDevice::Pong{0xFFFFFFFF}, {pipe[0], pipe[1]});
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
}

// A buffer the device could map, of `bytes` bytes that cost nothing until written.
int sharedBuffer(std::size_t bytes) {
    const int fd = ::memfd_create("kt8-misbehaving", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd >= 0 && ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Many more descriptors than a process may keep, were the device to keep those it is sent:
// two with each of many messages that carry none, two with frame buffers after the first, and
// more on one message than the device makes room for.
void hoardDescriptors() {
    namespace toDevice = kt8::wire::toDevice;
    constexpr std::uint32_t kMessages = 600;
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    const int buffer = sharedBuffer(std::size_t{640} * 1136 * 4 * 2);
    for (std::uint32_t i = 0; i < kMessages; ++i) {
        sendMessage(toDevice::Pong{0xFFFF0000 + i}, {pipe[0], pipe[1]});
        sendMessage(toDevice::FrameBuffer{640, 1136}, {buffer, pipe[1]});
    }
    const std::vector<int> many(16, pipe[0]);
    sendMessage(toDevice::Pong{0xFFFFFFFF}, many);
    sendMessage(toDevice::FrameBuffer{640, 1136}, many);
    ::close(buffer);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

// Frames the device takes, one after another, as fast as the socket carries them; the device's
// answers are never read. The device ends the app before this ends.
void floodFrames() {
    std::vector<std::byte> bytes;
    for (std::uint32_t serial = 0x10000;; ++serial) {
        if (!kt8::wire::encode(kt8::wire::toDevice::Frame{serial, 0, 640, 1136, 2560, {{0, 0, 640, 1136}}}, bytes) ||
            !kt8::test::sendRawPacket(deviceSocket(), bytes))
            return;
    }
}

// Before the app's own channel greets the device: a greeting, a buffer for a screen of 3000 by
// 3000 pixels and a frame of that size in it. The app's own greeting and buffer follow.
void offerGiantFrames() {
    namespace toDevice = kt8::wire::toDevice;
    constexpr std::uint32_t kSide = 3000;
    sendMessage(toDevice::Hello{});
    const int buffer = sharedBuffer(std::size_t{kSide} * kSide * 4 * toDevice::FrameBuffer::kSurfaces);
    if (buffer < 0) return;
    sendMessage(toDevice::FrameBuffer{kSide, kSide}, {buffer});
    sendMessage(toDevice::Frame{0xFFFFFF00, 0, kSide, kSide, kSide * 4, {}});
    ::close(buffer);
}

// Sleeps through what it was asked to do, so that the device has to go on without it.
void sleepThrough(const std::string& what) {
    ::sleep(5);
    kt8::writeSystemLogLine("sleepy woke from " + what);
}

// The child holds everything the app held, its socket too, and shrugs off all but SIGKILL.
void startAStubbornChild() {
    const pid_t child = ::fork();
    if (child == 0) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_IGN);
        while (true) ::pause();
    }
    kt8::writeSystemLogLine("fork-at-launch started its child " + std::to_string(child));
}

// Before the app's own channel greets the device, a greeting from another version of the protocol.
void greetWithTheWrongVersion() { sendMessage(kt8::wire::toDevice::Hello{kt8::wire::kVersion + 1}); }

class MisbehavingDelegate : public UIResponder, public UIApplicationDelegate {
    KT8_OBJC_CLASS(MisbehavingDelegate)
public:
    BOOL application(UIApplication*, NSDictionary*) override {
        const std::string how = misbehaviour();
        if (how == "crash-at-launch") dieOf(SIGABRT);
        if (how == "sleepy") sleepThrough("its launch");
        if (how == "fork-at-launch") startAStubbornChild();
        window_ = adopt(UIWindow::alloc());
        window_->initWithFrame(UIScreen::mainScreen()->bounds());
        kt8::test::TestControl* page = kt8::test::TestControl::alloc();
        page->initWithFrame(UIScreen::mainScreen()->bounds());
        page->setBackgroundColor(UIColor::colorWithRed(0.5f, 0.5f, 0.5f, 1));
        page->onTap = [page, how] {
            if (how == "crash-on-tap") dieOf(SIGSEGV);
            if (how == "abort-on-tap") dieOf(SIGABRT);
            if (how == "hang-on-tap") {
                kt8::writeSystemLogLine("hang-on-tap hangs");
                while (true) ::pause();
            }
            if (how == "busy-on-tap") ::sleep(2);
            if (how == "sleepy") sleepThrough("a tap");
            if (how == "garbage-on-tap") sendGarbage();
            if (how == "fork-at-launch") std::_Exit(3);
            if (how == "hoard-on-tap") hoardDescriptors();
            if (how == "flood-on-tap") floodFrames();
            page->setBackgroundColor(UIColor::colorWithRed(0, 1, 0, 1));
        };
        window_->addSubview(page);
        page->release();
        if (how == "mark-on-tap") {
            // A small button over the centre, so that its highlight is all the tap draws besides.
            kt8::test::TestControl* button = kt8::test::TestControl::alloc();
            button->initWithFrame(CGRectMake(150, 274, 20, 20));
            button->setBackgroundColor(UIColor::colorWithRed(0.5f, 0.5f, 0.5f, 1));
            button->onTap = [this] { markNext(); };
            window_->addSubview(button);
            button->release();
            for (int i = 0; i < kMarks; ++i) {
                UIView* mark = UIView::alloc();
                mark->initWithFrame(CGRectMake(20 + 20 * i, 30, 10, 10));
                mark->setBackgroundColor(UIColor::colorWithRed(0.5f, 0.5f, 0.5f, 1));
                window_->addSubview(mark);
                marks_[i] = mark;
                mark->release();
            }
        }
        window_->makeKeyAndVisible();
        return YES;
    }

private:
    static constexpr int kMarks = 8;

    void markNext() {
        if (marked_ < kMarks) marks_[marked_++]->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1));
    }

    Ref<UIWindow> window_;
    UIView* marks_[kMarks] = {};  // kept by the window
    int marked_ = 0;
};
KT8_OBJC_CLASS_IMPL(MisbehavingDelegate, UIResponder)

}  // namespace

int main(int argc, char** argv) {
    if (misbehaviour() == "wrong-version") greetWithTheWrongVersion();
    if (misbehaviour() == "giant-frames") offerGiantFrames();
    return UIApplicationMain(argc, argv, nullptr, "MisbehavingDelegate");
}
