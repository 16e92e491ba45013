// The device keeps each app in a process of its own and outlives them: apps run side by side,
// quitting one ends its process, and one that crashes, hangs or talks nonsense never takes the
// device down. The device runs in the test's process; its apps are real programs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/device/DeviceShell.h"
#include "platform/device/ScreenComposer.h"
#include "platform/device/ScriptWaits.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/SystemLog.h"
#include "platform/wire/Channel.h"
#include "tests/device_process/MisbehavingApps.h"
#include "tests/graphics/png_fixtures.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/ResultAssertions.h"
#include "tests/support/TestDevice.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kt8::device::AppProcess;
using kt8::device::DeviceShell;
using kt8::device::openAndWait;
using kt8::device::playAndWait;
using kt8::device::Showing;
using kt8::test::alive;
using kt8::test::gone;
using kt8::test::programOf;
using kt8::test::succeeded;
using kt8::wire::TouchPhase;

// Patience for a loaded machine; the loops that use it stop as soon as they see what they wait for.
constexpr auto kPatience = 30s;
// How long a hanging app is given in the tests that wait for it to be ended.
constexpr std::chrono::milliseconds kShortAnswerPatience{3000};
// The centre of the phone's screen, where the misbehaving apps take their taps.
constexpr kt8::gfx::Point kScreenCentre{160, 284};
constexpr const char* kTapTheCentre = "tap 160,284";

// The most memory the device process may take at its peak in the tests of what an app pushes at
// it: far above what it takes (some tens of megabytes), far below what it took without its bounds.
constexpr std::size_t kDevicePeakBytes = std::size_t{200} << 20;

std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// The most memory the process (the device, in these tests) has held at once, from its status.
std::size_t peakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

class DeviceProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto installed = kt8::device::installSystemApps(device.root(), KT8_SHARE_FOLDER);
        ASSERT_TRUE(installed) << installed.error();
        kt8::test::installMisbehavingApps(device);
        // The device's log goes to the device it runs.
        kt8::setDeviceRoot(device.root());
    }

    std::string install(const kt8::test::Misbehaving& app, const std::string& folder) const {
        return kt8::test::installMisbehavingApp(device, app, folder);
    }

    std::unique_ptr<DeviceShell> startDevice(std::chrono::milliseconds answerPatience = std::chrono::milliseconds{
                                                 15000}) {
        kt8::device::DeviceSetup setup;
        setup.root = device.root();
        setup.modelName = "phone";
        setup.portraitPoints = {320, 568};
        setup.scale = 2;
        setup.apps = kt8::device::installedApps(device.root(), KT8_BIN_DIR, device.dataModel());
        setup.patience.answer = answerPatience;
        return std::make_unique<DeviceShell>(std::move(setup));
    }

    // Lets the device read its apps' news, as its window does between events, until `done` says
    // yes; false when it never does.
    static bool pumpUntil(DeviceShell& shell, const std::function<bool()>& done) {
        for (auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end;) {
            shell.pump();
            if (done()) return true;
            std::vector<pollfd> news;
            for (int descriptor : shell.supervisor().descriptors()) news.push_back({descriptor, POLLIN, 0});
            ::poll(news.data(), news.size(), 50);
        }
        return false;
    }

    static void tapScreen(DeviceShell& shell) {
        shell.touch(0, TouchPhase::Began, kScreenCentre);
        shell.touch(0, TouchPhase::Ended, kScreenCentre);
    }

    // The device's log lines that name the app and hold `words`.
    std::vector<std::string> logLines(const std::string& app, const std::string& words) const {
        std::istringstream log(device.readFile(kt8::kSystemLogPath));
        std::vector<std::string> found;
        for (std::string line; std::getline(log, line);)
            if (line.find("Device: " + app + " (pid ") != std::string::npos && line.find(words) != std::string::npos)
                found.push_back(line);
        return found;
    }

    // After an app's end: the home screen shows, and the device still opens apps.
    static void expectTheDeviceCarriesOn(DeviceShell& shell) {
        EXPECT_EQ(shell.showing(), Showing::Home);
        EXPECT_TRUE(succeeded(openAndWait(shell, "Keytint8Settings")));
        ASSERT_TRUE(shell.frontApp());
        EXPECT_TRUE(alive(shell.frontApp()->pid()));
        EXPECT_TRUE(succeeded(playAndWait(shell, "wait")));
    }

    kt8::test::TestDevice device{32};
};

TEST_F(DeviceProcessTest, TheSettingsAppAndNotesRunInProcessesOfTheirOwn) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Keytint8Settings")));
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Notes")));
    const auto running = shell->runningApps();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0]->app().name, "Notes");
    EXPECT_EQ(running[1]->app().name, "Keytint8Settings");
    const pid_t notes = running[0]->pid(), settings = running[1]->pid();
    EXPECT_NE(notes, settings);
    EXPECT_NE(notes, ::getpid());
    EXPECT_NE(settings, ::getpid());
    EXPECT_TRUE(alive(notes));
    EXPECT_TRUE(alive(settings)) << "the settings app ended when it left the screen";
    EXPECT_EQ(programOf(notes), "Notes32");
    EXPECT_EQ(programOf(settings), "Keytint8Settings");
    // Each answers for itself once in front.
    EXPECT_TRUE(succeeded(playAndWait(*shell, "wait")));
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Keytint8Settings")));
    EXPECT_EQ(shell->frontApp()->pid(), settings);
    EXPECT_TRUE(succeeded(playAndWait(*shell, "wait")));
}

TEST_F(DeviceProcessTest, QuittingAnAppEndsItsProcessWhetherInFrontOrNot) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Keytint8Settings")));
    const pid_t settings = shell->frontApp()->pid();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Notes")));
    const pid_t notes = shell->frontApp()->pid();

    EXPECT_TRUE(succeeded(shell->quit("Keytint8Settings")));
    EXPECT_TRUE(gone(settings));
    EXPECT_EQ(shell->showing(), Showing::App) << "quitting an app behind Notes took Notes off the screen";
    EXPECT_TRUE(alive(notes));

    EXPECT_TRUE(succeeded(shell->quit("Notes")));
    EXPECT_TRUE(gone(notes));
    EXPECT_EQ(shell->showing(), Showing::Home);
    EXPECT_TRUE(shell->runningApps().empty());
    const auto notRunning = shell->quit("Notes");
    ASSERT_FALSE(notRunning);
    EXPECT_EQ(notRunning.error(), "\"Notes\" is not running");
}

// How an app is brought to its crash: by the script (its answer is awaited), or by a finger the
// window sends without waiting, whose outcome the device notices later.
enum class Trigger { Launch, ScriptTap, WindowTap };

struct CrashCase {
    const char* app;
    Trigger trigger;
    int signal;
};

TEST_F(DeviceProcessTest, AnAppThatCrashesSendsTheDeviceHomeAndIsLoggedOnce) {
    const CrashCase cases[] = {
        {"Launch Crasher", Trigger::Launch, SIGABRT},
        {"Crasher", Trigger::ScriptTap, SIGSEGV},
        {"Crasher", Trigger::WindowTap, SIGSEGV},
        {"Aborter", Trigger::WindowTap, SIGABRT},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " with trigger " + std::to_string(static_cast<int>(c.trigger)));
        auto shell = startDevice();
        const std::string crash = "crashed with signal " + std::to_string(c.signal) + " (";
        const std::size_t loggedBefore = logLines(c.app, crash).size();
        const auto opened = openAndWait(*shell, c.app);
        if (c.trigger == Trigger::Launch) {
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error(), "the app " + std::string(c.app) + " " + crash + strsignal(c.signal) + ")");
        } else {
            ASSERT_TRUE(succeeded(opened));
            const pid_t pid = shell->frontApp()->pid();
            if (c.trigger == Trigger::ScriptTap) {
                const auto tapped = playAndWait(*shell, kTapTheCentre);
                ASSERT_FALSE(tapped);
                EXPECT_NE(tapped.error().find(crash), std::string::npos) << tapped.error();
            } else {
                tapScreen(*shell);
                ASSERT_TRUE(pumpUntil(*shell, [&] { return shell->showing() == Showing::Home; }));
            }
            EXPECT_TRUE(gone(pid));
        }
        EXPECT_TRUE(shell->runningApps().empty());
        const auto logged = logLines(c.app, crash);
        ASSERT_EQ(logged.size(), loggedBefore + 1);
        EXPECT_NE(logged.back().find("back to the home screen"), std::string::npos) << logged.back();
        expectTheDeviceCarriesOn(*shell);
    }
}

TEST_F(DeviceProcessTest, AnAppThatStopsAnsweringIsEndedAfterItsBound) {
    for (const bool throughTheScript : {true, false}) {
        SCOPED_TRACE(throughTheScript ? "a script's tap" : "the window's tap");
        auto shell = startDevice(kShortAnswerPatience);
        const std::size_t loggedBefore = logLines("Sleeper", "stopped answering").size();
        ASSERT_TRUE(succeeded(openAndWait(*shell, "Sleeper")));
        const pid_t pid = shell->frontApp()->pid();
        if (throughTheScript) {
            const auto tapped = playAndWait(*shell, kTapTheCentre);
            ASSERT_FALSE(tapped);
            EXPECT_EQ(tapped.error(), "the app Sleeper stopped answering for 3 s");
        } else {
            tapScreen(*shell);
            ASSERT_TRUE(pumpUntil(*shell, [&] { return shell->showing() == Showing::Home; }));
        }
        EXPECT_TRUE(gone(pid));
        EXPECT_EQ(logLines("Sleeper", "stopped answering").size(), loggedBefore + 1);
        expectTheDeviceCarriesOn(*shell);
    }
}

// While the hung app waits out its bound, the device goes on: another app opens and answers, and
// the hung one, marked as not answering from its tap on, is ended behind it once the bound passes.
TEST_F(DeviceProcessTest, AHungAppIsMarkedAndEndedWhileAnotherAppKeepsWorking) {
    auto shell = startDevice(kShortAnswerPatience);
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Sleeper")));
    AppProcess* sleeper = shell->frontApp();
    const pid_t pid = sleeper->pid();
    // Its last answers come in, and it is at rest.
    ASSERT_TRUE(pumpUntil(*shell, [&] { return !shell->supervisor().nextDeadline(); }));
    EXPECT_FALSE(shell->supervisor().unansweredFor(sleeper));
    tapScreen(*shell);
    EXPECT_TRUE(shell->supervisor().unansweredFor(sleeper)) << "the tap left the app unmarked";

    ASSERT_TRUE(succeeded(shell->open("Keytint8Settings")));
    AppProcess* settings = shell->frontApp();
    ASSERT_TRUE(pumpUntil(*shell, [&] { return settings->framesShown() > 0; }));
    EXPECT_TRUE(succeeded(playAndWait(*shell, "wait")));
    ASSERT_EQ(shell->runningApps().size(), 2u) << "the hung app was ended before its bound";
    EXPECT_TRUE(alive(pid));
    const auto unanswered = shell->supervisor().unansweredFor(sleeper);
    ASSERT_TRUE(unanswered);
    EXPECT_LT(*unanswered, kShortAnswerPatience);

    ASSERT_TRUE(pumpUntil(*shell, [&] { return shell->runningApps().size() == 1; }));
    EXPECT_TRUE(gone(pid));
    EXPECT_EQ(logLines("Sleeper", "stopped answering for 3 s").size(), 1u);
    EXPECT_EQ(shell->showing(), Showing::App) << "an app ended behind the front one took the device home";
    EXPECT_EQ(shell->frontApp(), settings);
    EXPECT_TRUE(succeeded(playAndWait(*shell, "wait")));
}

// A script's `idle` leaves the device untouched but running: its apps are read and its bounds
// kept, so a hung app is ended meanwhile as it would be under the window.
TEST_F(DeviceProcessTest, IdlingKeepsTheBoundsOfAHungApp) {
    auto shell = startDevice(kShortAnswerPatience);
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Sleeper")));
    const pid_t pid = shell->frontApp()->pid();
    tapScreen(*shell);
    kt8::device::idleFor(*shell, 1s);
    EXPECT_TRUE(alive(pid)) << "ended before its bound";
    kt8::device::idleFor(*shell, kShortAnswerPatience);
    EXPECT_TRUE(gone(pid));
    EXPECT_EQ(shell->showing(), Showing::Home);
    EXPECT_EQ(logLines("Sleeper", "stopped answering for 3 s").size(), 1u);
}

// The device's status bar is drawn over the app's frame, on a copy: the app's own frame keeps
// its pixels.
TEST_F(DeviceProcessTest, TheDevicesStatusBarShowsOverTheAppInFront) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Dawdler")));
    kt8::device::ScreenComposer composer(*shell);
    const auto screen = composer.screen();
    ASSERT_TRUE(screen);
    const auto whiteIn = [&](int left, int width) {
        for (int y = 0; y < 40; ++y)
            for (int x = left; x < left + width; ++x)
                if (const auto p = screen->pixel(x, y); p.r > 230 && p.g > 230 && p.b > 230) return true;
        return false;
    };
    EXPECT_TRUE(whiteIn(260, 120)) << "no clock over the app";
    EXPECT_FALSE(whiteIn(0, 200));
    EXPECT_EQ(screen->pixel(320, 600), shell->frontApp()->lastFrame()->pixel(320, 600));
    EXPECT_EQ(shell->frontApp()->lastFrame()->pixel(320, 20), shell->frontApp()->lastFrame()->pixel(320, 600))
        << "the bar was drawn into the app's own frame";
}

// At rest the device asks nothing, so nothing wakes it: with Notes in front and its keyboard up,
// no bound runs and no message comes from the app over a stretch without input.
TEST_F(DeviceProcessTest, AtRestNothingWakesTheDevice) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Notes")));
    ASSERT_TRUE(succeeded(playAndWait(*shell, "tap \"note text\"")));
    // The last answers come in; from then on all is quiet.
    ASSERT_TRUE(pumpUntil(*shell, [&] { return !shell->supervisor().nextDeadline(); }));
    AppProcess* notes = shell->frontApp();
    ASSERT_TRUE(notes);
    const std::uint32_t framesBefore = notes->framesShown();
    int wakeUps = 0;
    for (auto end = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < end;) {
        pollfd socket{notes->socket(), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (::poll(&socket, 1, static_cast<int>(std::max<std::int64_t>(1, left.count()))) > 0) {
            ++wakeUps;
            shell->pump();
        }
        EXPECT_FALSE(shell->supervisor().nextDeadline());
    }
    EXPECT_EQ(wakeUps, 0);
    EXPECT_EQ(notes->framesShown(), framesBefore);
    EXPECT_TRUE(alive(notes->pid()));
}

// An app that ended in the background is started afresh by opening it, as a tap on its icon would.
TEST_F(DeviceProcessTest, AnAppThatEndedBehindTheOthersIsOpenedAfresh) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Notes")));
    const pid_t first = shell->frontApp()->pid();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Keytint8Settings")));
    // Dead, and not yet noticed by the device: nothing has been read from it since.
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    for (auto end = std::chrono::steady_clock::now() + kPatience;
         alive(first) && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(alive(first));
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Notes")));
    ASSERT_TRUE(shell->frontApp());
    EXPECT_EQ(shell->frontApp()->app().name, "Notes");
    EXPECT_NE(shell->frontApp()->pid(), first);
    EXPECT_TRUE(succeeded(playAndWait(*shell, "wait")));
    EXPECT_EQ(shell->runningApps().size(), 2u);
}

// A person moving the mouse over an app that is busy for a moment sends it more than its socket
// holds before it reads again; the app is slow, not gone.
TEST_F(DeviceProcessTest, AnAppBusyForAMomentOutlastsTheFingersSentMeanwhile) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Dawdler")));
    const pid_t pid = shell->frontApp()->pid();
    tapScreen(*shell);
    shell->touch(0, TouchPhase::Began, {10, 10});
    for (int step = 0; step < 2000; ++step) shell->touch(0, TouchPhase::Moved, {10.0 + step % 300, 10.0 + step % 500});
    shell->touch(0, TouchPhase::Cancelled, {10, 10});
    kt8::device::ScreenComposer composer(*shell);
    const auto green = [&] {
        const auto screen = composer.screen();
        return shell->showing() == Showing::App && screen && screen->pixel(320, 568) == kt8::gfx::RGBA8{0, 255, 0, 255};
    };
    EXPECT_TRUE(pumpUntil(*shell, [&] { return green() || shell->showing() != Showing::App; }));
    EXPECT_TRUE(green()) << "the busy app was ended";
    EXPECT_TRUE(alive(pid));
    EXPECT_TRUE(logLines("Dawdler", "").empty()) << logLines("Dawdler", "").front();
    EXPECT_TRUE(succeeded(playAndWait(*shell, "wait")));
}

// A busy app is given time; one that never reads again while fingers keep coming is ended once
// what waits for it passes the channel's bound, before its answer bound, and the device carries on.
TEST_F(DeviceProcessTest, AnAppThatLeavesTooMuchUnreadIsEnded) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Sleeper")));
    const pid_t pid = shell->frontApp()->pid();
    const std::size_t loggedBefore = logLines("Sleeper", "did not read").size();
    tapScreen(*shell);
    for (int step = 0; step < 100000 && shell->frontApp(); ++step) {
        shell->touch(0, step == 0 ? TouchPhase::Began : TouchPhase::Moved, {10.0 + step % 300, 10});
        if (step % 1000 == 0) shell->pump();
    }
    shell->pump();
    EXPECT_EQ(shell->showing(), Showing::Home);
    EXPECT_TRUE(gone(pid));
    const auto logged = logLines("Sleeper", "did not read");
    ASSERT_EQ(logged.size(), loggedBefore + 1);
    EXPECT_NE(
        logged.back().find("more than " + std::to_string(kt8::wire::kMaxWaitingBytes) + " bytes were left unread"),
        std::string::npos)
        << logged.back();
    expectTheDeviceCarriesOn(*shell);
}

TEST_F(DeviceProcessTest, PacketsThatMeanNothingOrLieDoNotTakeTheDeviceDown) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Babbler")));
    const pid_t pid = shell->frontApp()->pid();
    const std::size_t descriptorsBefore = openDescriptors();
    const std::uint32_t framesBefore = shell->frontApp()->framesShown();
    ASSERT_TRUE(succeeded(playAndWait(*shell, kTapTheCentre)));
    ASSERT_TRUE(shell->frontApp());
    EXPECT_EQ(shell->frontApp()->framesShown(), framesBefore + 1)
        << "a frame of a size or damage that cannot be was taken";
    EXPECT_TRUE(succeeded(playAndWait(*shell, "wait")));
    ASSERT_TRUE(shell->frontApp());
    EXPECT_EQ(shell->frontApp()->pid(), pid);
    EXPECT_TRUE(alive(pid));
    // The frame that followed the nonsense was still taken: the tap's green shows.
    kt8::device::ScreenComposer composer(*shell);
    const auto screen = composer.screen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width(), 640);
    EXPECT_EQ(screen->height(), 1136);
    EXPECT_EQ(screen->pixel(320, 568), (kt8::gfx::RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(openDescriptors(), descriptorsBefore) << "descriptors the app sent with its nonsense were kept";
}

// Hundreds of messages with two or more descriptors each would take the device past what a
// process may hold, were it to keep them; it keeps none, and goes on opening apps.
TEST_F(DeviceProcessTest, DescriptorsAnAppSendsWithoutUseAreClosedAsTheyCome) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Hoarder")));
    const pid_t pid = shell->frontApp()->pid();
    const std::size_t descriptorsBefore = openDescriptors();
    ASSERT_TRUE(succeeded(playAndWait(*shell, kTapTheCentre)));
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    ASSERT_TRUE(shell->frontApp());
    EXPECT_EQ(shell->frontApp()->pid(), pid);
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Notes")));
    EXPECT_EQ(shell->runningApps().size(), 2u);
    EXPECT_TRUE(succeeded(playAndWait(*shell, "wait")));
}

// An app that sends frames and never reads the device's answers fills the queue of what waits for
// it; at the queue's bound it is ended, with one line that names it and the bound, and the device
// has held no more than a small bound of memory meanwhile.
TEST_F(DeviceProcessTest, AnAppThatFloodsFramesWithoutReadingIsEndedAtTheQueuesBound) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Flooder")));
    const pid_t pid = shell->frontApp()->pid();
    const std::size_t loggedBefore = logLines("Flooder", "").size();
    tapScreen(*shell);
    ASSERT_TRUE(pumpUntil(*shell, [&] { return shell->showing() == Showing::Home; }));
    EXPECT_TRUE(gone(pid));
    const auto logged = logLines("Flooder", "");
    ASSERT_EQ(logged.size(), loggedBefore + 1);
    EXPECT_NE(logged.back().find("did not read what the device sent: more than " +
                                 std::to_string(kt8::wire::kMaxWaitingBytes) + " bytes were left unread"),
              std::string::npos)
        << logged.back();
    EXPECT_LT(peakMemory(), kDevicePeakBytes);
    expectTheDeviceCarriesOn(*shell);
}

// A buffer for a screen larger than the device's, and a frame of that size, are not taken: the
// app's own buffer after them is, and the screen stays the screen's size, showing the app.
TEST_F(DeviceProcessTest, AFrameBufferOrFrameLargerThanTheScreenIsNotTaken) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Giant")));
    const kt8::gfx::Bitmap* frame = shell->frontApp()->lastFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 640);
    EXPECT_EQ(frame->height(), 1136);
    kt8::device::ScreenComposer composer(*shell);
    const auto screen = composer.screen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width(), 640);
    EXPECT_EQ(screen->height(), 1136);
    EXPECT_EQ(screen->pixel(320, 568), (kt8::gfx::RGBA8{128, 128, 128, 255})) << "the app's own frames do not show";
    EXPECT_LT(peakMemory(), kDevicePeakBytes);
}

// An icon file of a picture far larger than an icon is not decoded: the home screen shows, with a
// plain square for that app, and the device's memory stays small.
TEST_F(DeviceProcessTest, AHugeIconLeavesTheHomeScreenShowingAndTheDeviceSmall) {
    const std::string bundle = install({"Huge Icon", "mark-on-tap"}, "huge-icon");
    const auto icon = kt8::gfx::testing::plainPNG(8000, 8000, {220, 30, 30, 255});
    device.writeFile(bundle + "/Icon@2x.png", std::string(icon.begin(), icon.end()));
    auto shell = startDevice();
    const auto& apps = shell->apps();
    const auto huge = std::ranges::find(apps, "Huge Icon", &kt8::device::InstalledApp::name);
    ASSERT_NE(huge, apps.end());
    EXPECT_FALSE(shell->iconOf(static_cast<std::size_t>(huge - apps.begin())));
    const auto notes = std::ranges::find(apps, "Notes", &kt8::device::InstalledApp::name);
    ASSERT_NE(notes, apps.end());
    ASSERT_TRUE(shell->iconOf(static_cast<std::size_t>(notes - apps.begin())));
    EXPECT_EQ(shell->iconOf(static_cast<std::size_t>(notes - apps.begin()))->width(), 120);
    kt8::device::ScreenComposer composer(*shell);
    const auto screen = composer.screen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width(), 640);
    EXPECT_EQ(screen->height(), 1136);
    EXPECT_LT(peakMemory(), kDevicePeakBytes);
    EXPECT_TRUE(succeeded(openAndWait(*shell, "Huge Icon")));
}

// An app's name comes from its bundle and may hold anything; its end is still one line of the log.
TEST_F(DeviceProcessTest, AnAppWhoseNameHoldsALineBreakIsLoggedOnOneLine) {
    install({"Two\nLines", "crash-at-launch"}, "two-lines");
    auto shell = startDevice();
    ASSERT_FALSE(openAndWait(*shell, "Two\nLines"));
    std::istringstream log(device.readFile(kt8::kSystemLogPath));
    std::vector<std::string> naming;
    for (std::string line; std::getline(log, line);)
        if (line.find("Lines") != std::string::npos) naming.push_back(line);
    ASSERT_EQ(naming.size(), 1u);
    EXPECT_NE(naming[0].find("Device: Two\\nLines (pid "), std::string::npos) << naming[0];
    EXPECT_NE(naming[0].find("crashed with signal " + std::to_string(SIGABRT)), std::string::npos) << naming[0];
}

// The app draws each frame into the surface the device does not show, and names only what it
// changed: the device shows the surfaces by turns, and each holds the whole screen, what the other
// surface's frames drew included.
TEST_F(DeviceProcessTest, FramesAlternateBetweenTheSurfacesAndCarryOnlyWhatChanged) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Marker")));
    const kt8::device::AppProcess* app = shell->frontApp();
    kt8::device::ScreenComposer composer(*shell);
    ASSERT_TRUE(composer.screen());
    const kt8::gfx::RGBA8 grey{128, 128, 128, 255}, blue{0, 0, 255, 255};
    const auto markCentre = [](int i) { return std::pair{2 * (25 + 20 * i), 2 * 35}; };
    std::vector<const std::uint8_t*> surfaces;
    for (int tap = 0; tap < 4; ++tap) {
        SCOPED_TRACE("tap " + std::to_string(tap + 1));
        const std::uint32_t before = app->framesShown();
        ASSERT_TRUE(succeeded(playAndWait(*shell, kTapTheCentre)));
        ASSERT_EQ(shell->frontApp(), app);
        ASSERT_EQ(app->framesShown(), before + 1);
        const kt8::gfx::Bitmap* frame = app->lastFrame();
        ASSERT_TRUE(frame);
        // The screen takes from the app's surface only what it changed, and the status bar.
        const kt8::gfx::Bitmap* shown = composer.screen();
        ASSERT_TRUE(shown && composer.changes());
        EXPECT_LT(composer.changes()->area(), 640u * 1136u / 20);
        EXPECT_EQ(shown->pixel(markCentre(tap).first, markCentre(tap).second), blue);
        surfaces.push_back(frame->data());
        for (int i = 0; i < 6; ++i) {
            const auto [x, y] = markCentre(i);
            EXPECT_EQ(frame->pixel(x, y), i <= tap ? blue : grey) << "square " << i;
        }
        EXPECT_EQ(frame->pixel(320, 568), grey);
        const std::optional<kt8::gfx::Damage> changed = app->changesSince(before);
        ASSERT_TRUE(changed);
        const auto [x, y] = markCentre(tap);
        EXPECT_TRUE(std::ranges::any_of(changed->rects(), [x, y](const kt8::gfx::PixelRect& r) {
            return r.x <= x - 10 && r.y <= y - 10 && r.x + r.width >= x + 10 && r.y + r.height >= y + 10;
        })) << "the square is not among what changed";
        EXPECT_LT(changed->area(), 640u * 1136u / 100) << "more than the square and the button was sent as changed";
    }
    // Nothing changed since, so nothing is drawn or sent.
    const std::uint32_t settled = app->framesShown();
    ASSERT_TRUE(succeeded(playAndWait(*shell, "wait")));
    ASSERT_TRUE(succeeded(playAndWait(*shell, "wait")));
    EXPECT_EQ(app->framesShown(), settled);
    EXPECT_NE(surfaces[0], surfaces[1]);
    EXPECT_EQ(surfaces[0], surfaces[2]);
    EXPECT_EQ(surfaces[1], surfaces[3]);
    // Across the four frames the changes add up; further back than is remembered, all is changed.
    const std::uint32_t now = app->framesShown();
    const auto across = app->changesSince(now - 4);
    ASSERT_TRUE(across);
    EXPECT_GE(across->rects().size(), 1u);
    EXPECT_LT(across->area(), 640u * 1136u / 10);
    EXPECT_FALSE(app->changesSince(0));
    EXPECT_FALSE(app->changesSince(now + 1));
    EXPECT_FALSE(app->changesBetween(now - 1, now - 2));
    const auto third = app->changesBetween(now - 2, now - 1);
    ASSERT_TRUE(third);
    const auto [x2, y2] = markCentre(2);
    EXPECT_TRUE(std::ranges::any_of(third->rects(), [x2, y2](const kt8::gfx::PixelRect& r) {
        return r.x <= x2 && r.y <= y2 && r.x + r.width > x2 && r.y + r.height > y2;
    })) << "the third tap's frame did not change the third square";
    EXPECT_LT(third->area(), across->area());
    ASSERT_TRUE(app->changesSince(now));
    EXPECT_TRUE(app->changesSince(now)->empty());
}

TEST_F(DeviceProcessTest, AnAppOfAnotherProtocolVersionIsEndedWithOneLogLine) {
    auto shell = startDevice();
    const std::string versions = "speaks protocol version " + std::to_string(kt8::wire::kVersion + 1) +
                                 ", the device version " + std::to_string(kt8::wire::kVersion);
    const std::size_t loggedBefore = logLines("Stranger", versions).size();
    const auto opened = openAndWait(*shell, "Stranger");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "the app Stranger " + versions);
    EXPECT_TRUE(shell->runningApps().empty());
    EXPECT_EQ(logLines("Stranger", versions).size(), loggedBefore + 1);
    EXPECT_EQ(logLines("Stranger", "").size(), loggedBefore + 1) << "the app's end was logged more than once";
    expectTheDeviceCarriesOn(*shell);
}

TEST_F(DeviceProcessTest, AScriptLineLongerThanAMessageCarriesIsRefusedWithItsLength) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Keytint8Settings")));
    const std::size_t tooLong = kt8::wire::kMaxText + 1;
    const auto refused = playAndWait(*shell, "#" + std::string(tooLong - 1, 'x'));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the Command's text is " + std::to_string(tooLong) + " bytes long, longer than the " +
                                   std::to_string(kt8::wire::kMaxText) + " bytes a message may carry");
    // A comment as long as a message carries reaches the app whole and is played as one.
    EXPECT_TRUE(succeeded(playAndWait(*shell, "#" + std::string(kt8::wire::kMaxText - 1, 'x'))));
    // A reason too long to carry back is answered with its length, not cut.
    const auto unknown = playAndWait(*shell, std::string(kt8::wire::kMaxText, 'x'));
    ASSERT_FALSE(unknown);
    const std::size_t reasonLength = std::string("unknown command ``").size() + kt8::wire::kMaxText;
    EXPECT_EQ(unknown.error(), "the CommandDone's text is " + std::to_string(reasonLength) +
                                   " bytes long, longer than the " + std::to_string(kt8::wire::kMaxText) +
                                   " bytes a message may carry");
    EXPECT_TRUE(succeeded(playAndWait(*shell, "wait")));
}

// The app's side of a version mismatch, with the test in the device's place: the app hears
// another version first, and ends with one line on stderr saying which.
TEST_F(DeviceProcessTest, AnAppGreetedByAnotherVersionExitsWithOneLine) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    int errors[2];
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    std::vector<std::string> env = {"KT8_FRONTEND=device",
                                    std::string(kt8::wire::kSocketVariable) + "=3",
                                    "KT8_DEVICE=" + device.root().string(),
                                    "KT8_MODEL=phone",
                                    "KT8_BUNDLE=/Applications/busy-on-tap.app",
                                    "KT8_BUNDLE_ID=org.keytint8.test.busy-on-tap"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = std::string(KT8_BIN_DIR) + "/kt8-misbehaving-app";
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    ::close(errors[1]);

    std::vector<std::byte> hello;
    ASSERT_TRUE(kt8::wire::encode(kt8::wire::toApp::Hello{kt8::wire::kVersion + 1}, hello));
    ASSERT_EQ(::send(pair[0], hello.data(), hello.size(), MSG_NOSIGNAL), static_cast<ssize_t>(hello.size()));
    std::string said;
    char chunk[512];
    for (ssize_t got; (got = ::read(errors[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<std::size_t>(got));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(errors[0]);
    ::close(pair[0]);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said, "app: the device speaks protocol version " + std::to_string(kt8::wire::kVersion + 1) +
                        ", this app version " + std::to_string(kt8::wire::kVersion) + "\n");
}

}  // namespace

// What a finger does on the device's own screens: an icon on the home screen opens its app or
// brings it back, a card of the app switcher brings its app back, its badge quits it, and a tap
// beside the cards goes home.
TEST_F(DeviceProcessTest, TheHomeScreenAndTheSwitcherFollowAFinger) {
    auto shell = startDevice();
    const auto tapAt = [&](kt8::gfx::Point point) {
        shell->touch(0, TouchPhase::Began, point);
        shell->touch(0, TouchPhase::Ended, point);
    };
    const auto centreOf = [](kt8::gfx::Rect r) { return kt8::gfx::Point{r.x + r.width / 2, r.y + r.height / 2}; };
    const auto& apps = shell->apps();
    const auto notes =
        static_cast<std::size_t>(std::ranges::find(apps, "Notes", &kt8::device::InstalledApp::name) - apps.begin());
    ASSERT_LT(notes, apps.size());
    kt8::device::HomeScreen home({320, 568}, 2);
    std::vector<kt8::device::HomeApp> icons;
    for (const auto& app : apps) icons.push_back({app.name, std::nullopt});
    home.setApps(std::move(icons));

    ASSERT_TRUE(succeeded(openAndWait(*shell, "Keytint8Settings")));
    shell->home();
    tapAt(centreOf(*home.iconFrame(notes)));
    ASSERT_TRUE(shell->frontApp());
    EXPECT_EQ(shell->frontApp()->app().name, "Notes");
    const pid_t notesPid = shell->frontApp()->pid();
    shell->home();
    tapAt(centreOf(*home.iconFrame(notes)));
    ASSERT_TRUE(shell->frontApp());
    EXPECT_EQ(shell->frontApp()->pid(), notesPid) << "brought back, not started again";

    // The switcher's cards, most recently in front first: Notes, then the settings app.
    const auto cardsOf = [](std::vector<std::string> names) {
        std::vector<kt8::device::SwitcherCard> cards;
        for (std::string& name : names) cards.push_back({std::move(name), std::nullopt, std::nullopt});
        return cards;
    };
    kt8::device::AppSwitcher switcher({320, 568}, 2);
    switcher.setCards(cardsOf({"Notes", "Keytint8Settings"}));
    shell->showSwitcher();
    EXPECT_EQ(shell->showing(), Showing::Switcher);
    const pid_t settingsPid = shell->runningApps()[1]->pid();
    tapAt(centreOf(*switcher.closeBadgeFrame(1)));
    EXPECT_TRUE(pumpUntil(*shell, [&] { return gone(settingsPid); }));
    ASSERT_EQ(shell->runningApps().size(), 1u);
    EXPECT_EQ(shell->showing(), Showing::Switcher);

    switcher.setCards(cardsOf({"Notes"}));
    tapAt(centreOf(*switcher.cardFrame(0)));
    ASSERT_TRUE(shell->frontApp());
    EXPECT_EQ(shell->frontApp()->pid(), notesPid);

    shell->showSwitcher();
    tapAt({2, 560});
    EXPECT_EQ(shell->showing(), Showing::Home);
}

// What an app starts belongs to it: the Forker's child, which keeps the app's socket and shrugs
// off every signal but SIGKILL, ends with the app when the app is quit and when the device ends.
TEST_F(DeviceProcessTest, WhatAnAppStartedEndsWhenItIsQuitOrTheDeviceEnds) {
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "the device ends");
        auto shell = startDevice();
        ASSERT_TRUE(succeeded(openAndWait(*shell, "Forker")));
        const pid_t group = shell->frontApp()->pid();
        ASSERT_EQ(kt8::test::aliveInGroup(group).size(), 2u) << "the app's child is not in the app's group";
        if (quit)
            EXPECT_TRUE(succeeded(shell->quit("Forker")));
        else
            shell.reset();
        EXPECT_TRUE(kt8::test::groupEndsWithin(group, kPatience));
    }
}

// The app ends by itself while its child keeps its socket open: the device sees the end of the
// process, not of the socket, so the script's tap hears of it at once rather than when the answer
// bound passes, and the child ends with it.
TEST_F(DeviceProcessTest, AnAppWhoseChildKeepsItsSocketIsSeenEndingWhenItEnds) {
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Forker")));
    const pid_t group = shell->frontApp()->pid();
    const auto tapped = playAndWait(*shell, kTapTheCentre);
    ASSERT_FALSE(tapped);
    EXPECT_EQ(tapped.error(), "the app Forker ended with status 3");
    EXPECT_TRUE(kt8::test::groupEndsWithin(group, kPatience));
    expectTheDeviceCarriesOn(*shell);
}

// A descriptor left open across exec by whoever started the device does not reach its apps, and
// the device's own descriptors are all closed across exec.
TEST_F(DeviceProcessTest, AnAppGetsNoDescriptorOfTheDevicesButItsSocket) {
    const fs::path strayFile = device.root() / "left-open-by-the-launcher";
    std::ofstream(strayFile) << "stray\n";
    const int stray = ::open(strayFile.c_str(), O_RDONLY);
    ASSERT_GE(stray, 0);
    const auto before = kt8::test::descriptorsOf(::getpid());
    auto shell = startDevice();
    ASSERT_TRUE(succeeded(openAndWait(*shell, "Forker")));
    const auto ofTheApp = kt8::test::descriptorsOf(shell->frontApp()->pid());
    ASSERT_TRUE(ofTheApp.contains(3));
    EXPECT_TRUE(ofTheApp.at(3).starts_with("socket:")) << ofTheApp.at(3);
    for (const auto& [fd, target] : ofTheApp) EXPECT_NE(target, strayFile.string()) << "at " << fd;
    for (const auto& [fd, target] : kt8::test::descriptorsOf(::getpid())) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (!before.contains(fd) && flags >= 0) {
            EXPECT_TRUE(flags & FD_CLOEXEC) << fd << " " << target;
        }
    }
    ::close(stray);
}
