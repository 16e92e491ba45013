// An app for the device's process tests that misbehaves as its bundle identifier's last part says:
//   crash-at-launch  aborts while it launches, before it has shown anything
//   crash-on-tap     dies of a segmentation fault when its screen is tapped
//   abort-on-tap     aborts when its screen is tapped
//   hang-on-tap      never answers again once its screen is tapped
//   busy-on-tap      reads nothing for two seconds when its screen is tapped, then carries on
//   garbage-on-tap   sends the device packets that mean nothing or lie, then carries on
// A tap that the app survives turns its screen from grey to green.
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/system/DeviceProtocol.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "tests/frontends/TestScreen.h"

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

void sendGarbage() {
    const char* variable = std::getenv(kt8::protocol::kSocketVariable);
    const int socket = variable ? std::atoi(variable) : -1;
    const char shortPacket[] = "not a message";
    ::send(socket, shortPacket, sizeof shortPacket, MSG_NOSIGNAL);
    kt8::protocol::Message unknown{static_cast<kt8::protocol::Kind>(999)};
    kt8::protocol::send(socket, unknown);
    kt8::protocol::Message huge{kt8::protocol::Kind::Frame};
    huge.number[0] = 100000;
    huge.number[1] = 100000;
    huge.number[2] = 400000;
    kt8::protocol::send(socket, huge);
    kt8::protocol::Message backwards{kt8::protocol::Kind::Frame};
    backwards.number[0] = 640;
    backwards.number[1] = 1136;
    backwards.number[2] = -2560;
    kt8::protocol::send(socket, backwards);
    kt8::protocol::Message answerToNothing{kt8::protocol::Kind::CommandDone};
    answerToNothing.serial = 0xFFFFFFFF;
    kt8::protocol::send(socket, answerToNothing);
    // A second frame buffer, and one the device could not seal against shrinking.
    int pipe[2];
    if (::pipe(pipe) == 0) {
        kt8::protocol::send(socket, kt8::protocol::Message{kt8::protocol::Kind::FrameBuffer}, pipe[0]);
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
}

class MisbehavingDelegate : public UIResponder, public UIApplicationDelegate {
    KT8_OBJC_CLASS(MisbehavingDelegate)
public:
    BOOL application(UIApplication*, NSDictionary*) override {
        const std::string how = misbehaviour();
        if (how == "crash-at-launch") dieOf(SIGABRT);
        window_ = adopt(UIWindow::alloc());
        window_->initWithFrame(UIScreen::mainScreen()->bounds());
        kt8::test::TestControl* page = kt8::test::TestControl::alloc();
        page->initWithFrame(UIScreen::mainScreen()->bounds());
        page->setBackgroundColor(UIColor::colorWithRed(0.5f, 0.5f, 0.5f, 1));
        page->onTap = [page, how] {
            if (how == "crash-on-tap") dieOf(SIGSEGV);
            if (how == "abort-on-tap") dieOf(SIGABRT);
            if (how == "hang-on-tap")
                while (true) ::pause();
            if (how == "busy-on-tap") ::sleep(2);
            if (how == "garbage-on-tap") sendGarbage();
            page->setBackgroundColor(UIColor::colorWithRed(0, 1, 0, 1));
        };
        window_->addSubview(page);
        page->release();
        window_->makeKeyAndVisible();
        return YES;
    }

private:
    Ref<UIWindow> window_;
};
KT8_OBJC_CLASS_IMPL(MisbehavingDelegate, UIResponder)

}  // namespace

int main(int argc, char** argv) { return UIApplicationMain(argc, argv, nullptr, "MisbehavingDelegate"); }
