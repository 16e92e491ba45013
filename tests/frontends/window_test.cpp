// The device's window on a real X server (Xvfb under ctest): it opens at device pixels with the
// Home strip below the screen, shows what a headless run of the same steps shows, follows real
// clicks, the wheel and its keys made by xdotool, and ends with status 0 when it is closed, or of a
// signal sent to it, its app with it. The window is captured from the X server itself, so the test
// sees what a person would, not what the device believes it drew.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/device/AppSwitcher.h"
#include "platform/device/HomeScreen.h"
#include "platform/deviceimage/InstalledApps.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/device/StatusBar.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/png_codec.h"
#include "platform/system/Script.h"
#include "tests/frontends/FrontEndDevice.h"
#include "tests/frontends/ScreenDifference.h"
#include "tests/support/HostProcess.h"
#include "tests/support/Json.h"
#include "tests/support/ProcessTable.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kt8::test::differingPixels;

// Patience for a loaded machine; the checks poll, so a quick one passes at once.
constexpr auto kPatience = 20s;
constexpr double kScale = 2;  // the phone's pixels per point
constexpr int kHomeStripPixels = static_cast<int>(64 * kScale);
// The device's status bar shows the time, which may move on between two runs.
constexpr int kBelowStatusBar = static_cast<int>(kt8::device::kStatusBarHeight * kScale);

bool onPath(const std::string& program) { return kt8::test::runProgram({"sh", "-c", "command -v " + program}) == 0; }

// A window that is not wholly on the X screen cannot be read; Xlib's default answer to that
// error would end the test program.
bool xFailed = false;
int noteXError(Display*, XErrorEvent*) {
    xFailed = true;
    return 0;
}

// The window's pixels as the X server holds them, as straight RGB (alpha 255).
std::optional<kt8::gfx::Bitmap> capture(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
    xFailed = false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || xFailed) return std::nullopt;
    auto bitmap = kt8::gfx::Bitmap::create(attributes.width, attributes.height);
    for (int y = 0; bitmap && y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            bitmap->setPixel(x, y,
                             {static_cast<std::uint8_t>((p & image->red_mask) >> 16),
                              static_cast<std::uint8_t>((p & image->green_mask) >> 8),
                              static_cast<std::uint8_t>(p & image->blue_mask), 255});
        }
    XDestroyImage(image);
    return bitmap;
}

void askToClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The exit status once the process ends within our patience; nothing if it does not.
std::optional<int> waitForExit(pid_t pid) {
    for (auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(50ms)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return std::nullopt;
}

std::optional<kt8::test::Json> readJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return kt8::test::parseJson(text.str());
}

// The screen frame, in points, of the first view in a dump with this title.
std::optional<kt8::gfx::Rect> frameTitled(const kt8::test::Json& view, const std::string& title) {
    if (!view["title"].isNull() && view["title"].string() == title) {
        const std::vector<double> f = view["frame"].numbers();
        return kt8::gfx::Rect{f.at(0), f.at(1), f.at(2), f.at(3)};
    }
    for (const kt8::test::Json& child : view["children"].array())
        if (auto found = frameTitled(child, title)) return found;
    return std::nullopt;
}

class DeviceWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: ctest runs this under xvfb-run";
        if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
        display = XOpenDisplay(nullptr);
        ASSERT_TRUE(display) << "cannot open the X display " << std::getenv("DISPLAY");
        XSetErrorHandler(noteXError);
    }
    void TearDown() override {
        if (pid > 0 && !waitForExit(pid)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (display) XCloseDisplay(display);
    }

    // Plays the steps headless on the device, for the screens the window must show.
    void playHeadless(const std::vector<std::string>& arguments, const std::string& script) {
        std::vector<std::string> all = arguments;
        all.emplace_back("--script");
        all.push_back(device.writeScript(script).string());
        std::string output;
        ASSERT_EQ(kt8::test::runProgram(device.deviceCommand(all), &output), 0) << output;
        // Notes keeps what the run typed; the window starts from the device the run started from.
        std::filesystem::remove_all(device.device().hostPath(kt8::kNotesFolder));
    }
    kt8::gfx::Bitmap screenshot(const std::string& name) {
        auto shot = kt8::gfx::decodePNGFile(device.folder() / name);
        if (!shot) throw std::runtime_error("the headless run wrote no " + name);
        return std::move(*shot);
    }

    // Starts the device in its window and finds the window.
    void openWindow(const std::vector<std::string>& arguments) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("KT8_", 0) != 0 && std::string_view(*e).rfind("LSAN_OPTIONS=", 0) != 0)
                environment.emplace_back(*e);
        // The libdbus that SDL starts leaves allocations that the leak checker counts as lost; the
        // device's own code is leak-checked through its headless runs.
        environment.emplace_back("LSAN_OPTIONS=detect_leaks=0");
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = device.deviceCommand(arguments);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);

        std::string found;
        ASSERT_EQ(kt8::test::runProgram(
                      {"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Keytint8 device$"},
                      &found),
                  0)
            << found;
        window = std::stoul(found);
    }

    // Waits until what the window shows makes `looks` say yes; false when it never does.
    bool waitToLook(const std::function<bool(const kt8::gfx::Bitmap&)>& looks) {
        for (auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(50ms))
            if (auto shown = capture(display, window); shown && looks(*shown)) return true;
        return false;
    }
    // Waits for the window to show `expected` at its top left, from row `firstRow` down; answers
    // the last difference seen.
    long waitToShow(const kt8::gfx::Bitmap& expected, int firstRow) {
        long difference = -2;
        for (auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(50ms)) {
            if (auto shown = capture(display, window)) difference = differingPixels(*shown, expected, firstRow);
            if (difference == 0) break;
        }
        return difference;
    }
    // The window's size once it has taken this shape; the last size seen otherwise.
    std::pair<int, int> waitForSize(int width, int height) {
        XWindowAttributes attributes{};
        for (auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(50ms)) {
            XGetWindowAttributes(display, window, &attributes);
            if (attributes.width == width && attributes.height == height) break;
        }
        return {attributes.width, attributes.height};
    }

    // A click at a point of the device's screen, in points.
    void click(kt8::gfx::Point point) {
        std::string output;
        ASSERT_EQ(kt8::test::runProgram({"xdotool", "mousemove", "--window", std::to_string(window),
                                         std::to_string(std::lround(point.x * kScale)),
                                         std::to_string(std::lround(point.y * kScale)), "click", "1"},
                                        &output),
                  0)
            << output;
    }
    // Keys pressed with the window focused, as a person's keyboard sends them.
    void press(const std::string& keys) {
        std::string output;
        ASSERT_EQ(
            kt8::test::runProgram({"xdotool", "windowfocus", "--sync", std::to_string(window), "key", keys}, &output),
            0)
            << output;
    }
    void closeAndExpectStatusZero() {
        askToClose(display, window);
        const auto status = waitForExit(pid);
        ASSERT_TRUE(status) << "the device did not end when its window was closed";
        EXPECT_EQ(*status, 0);
        pid = -1;
    }

    kt8::test::FrontEndDevice device;
    Display* display = nullptr;
    Window window = 0;
    pid_t pid = -1;
};

TEST_F(DeviceWindowTest, ShowsTheScreenFollowsAClickAndTheWheelAndClosesCleanly) {
    // The last scroll goes as far as the test screen's scroll view goes.
    playHeadless({"--open", kt8::test::kFrontEndTestApp},
                 "screenshot before.png\ntap \"Second\"\nscreenshot after.png\nscroll 10000 at 275,280\nscreenshot "
                 "scrolled.png\n");
    const kt8::gfx::Bitmap before = screenshot("before.png"), after = screenshot("after.png"),
                           scrolled = screenshot("scrolled.png");

    openWindow({"--open", kt8::test::kFrontEndTestApp});
    EXPECT_EQ(waitForSize(640, 1136 + kHomeStripPixels), std::make_pair(640, 1136 + kHomeStripPixels))
        << "the window did not open at device pixels with the Home strip below";
    EXPECT_EQ(waitToShow(before, kBelowStatusBar), 0) << "the window never showed the screen the headless run drew";

    // The second tab's centre.
    click({240, 543.5});
    EXPECT_EQ(waitToShow(after, kBelowStatusBar), 0) << "the window did not follow the click on the second tab";

    // Ten steps down over the scroll view at 275,280 points are more than its content holds.
    std::string output;
    ASSERT_EQ(kt8::test::runProgram({"xdotool", "mousemove", "--window", std::to_string(window), "550", "560", "click",
                                     "--repeat", "10", "5"},
                                    &output),
              0)
        << output;
    EXPECT_EQ(waitToShow(scrolled, kBelowStatusBar), 0) << "the window did not scroll under the wheel";

    closeAndExpectStatusZero();
}

// A person's first minutes: from the settings app to the home screen, Notes opened by its icon,
// two letters typed on its keyboard (the first a capital, as a note starts a sentence), and the
// device turned on its side.
TEST_F(DeviceWindowTest, HomeOpensNotesByItsIconTypesWithTheMouseAndTurns) {
    playHeadless(
        {},
        "screenshot settings.png\nhome\nscreenshot home.png\nopen \"Notes\"\nscreenshot opened.png\ndump opened.json\n"
        "tap \"note text\"\nscreenshot keyboard.png\ndump keyboard.json\ntype \"H\"\nscreenshot h.png\ntype "
        "\"i\"\nscreenshot typed.png\n"
        "turn landscape\nscreenshot turned.png\n");
    const kt8::gfx::Bitmap settings = screenshot("settings.png"), home = screenshot("home.png"),
                           turned = screenshot("turned.png");
    const auto opened = readJson(device.folder() / "opened.json");
    const auto keyboard = readJson(device.folder() / "keyboard.json");
    ASSERT_TRUE(opened && keyboard);
    const auto noteText = frameTitled(*opened, "note text");
    // Dumped while shift is on: the caps read in capitals.
    const auto h = frameTitled(*keyboard, "H"), i = frameTitled(*keyboard, "I");
    ASSERT_TRUE(noteText && h && i);
    const auto centre = [](const kt8::gfx::Rect& r) { return kt8::gfx::Point{r.x + r.width / 2, r.y + r.height / 2}; };

    // Where the home screen puts Notes' icon, for the apps this device has.
    const auto apps = kt8::device::installedApps(device.device().root(), KT8_BIN_DIR, device.device().dataModel());
    const auto notes = std::ranges::find(apps, "Notes", &kt8::device::InstalledApp::name);
    ASSERT_NE(notes, apps.end());
    kt8::device::HomeScreen layout({320, 568}, kScale);
    std::vector<kt8::device::HomeApp> shown;
    for (const auto& app : apps) shown.push_back({app.name, std::nullopt});
    layout.setApps(std::move(shown));
    const auto icon = layout.iconFrame(static_cast<std::size_t>(notes - apps.begin()));
    ASSERT_TRUE(icon);

    openWindow({});
    ASSERT_EQ(waitToShow(settings, kBelowStatusBar), 0) << "the window did not open on the settings app";
    press("ctrl+shift+h");
    EXPECT_EQ(waitToShow(home, kBelowStatusBar), 0) << "Ctrl+Shift+H did not show the home screen";
    // Each click once the screen shows what it is meant for, as a person looks before clicking.
    const std::pair<kt8::gfx::Point, const char*> steps[] = {{centre(*icon), "opened.png"},
                                                             {centre(*noteText), "keyboard.png"},
                                                             {centre(*h), "h.png"},
                                                             {centre(*i), "typed.png"}};
    for (const auto& [point, outcome] : steps) {
        click(point);
        ASSERT_EQ(waitToShow(screenshot(outcome), kBelowStatusBar), 0)
            << "after a click at " << point.x << "," << point.y << " the window did not show " << outcome;
    }

    press("ctrl+Right");
    EXPECT_EQ(waitForSize(1136, 640 + kHomeStripPixels), std::make_pair(1136, 640 + kHomeStripPixels))
        << "the turned window did not take the landscape screen's shape at the same zoom";
    EXPECT_EQ(waitToShow(turned, kBelowStatusBar), 0)
        << "the turned window did not show what the turned device shows headless";

    closeAndExpectStatusZero();
}

// Text typed quickly on the computer's keyboard arrives whole and in order: each character is a
// message of its own that the app types as taps on its keys, never a script line to play.
TEST_F(DeviceWindowTest, FastTypingArrivesExactlyAndInOrder) {
    std::string text;
    while (text.size() < 300) text += "The Quick Brown Fox, 42 jumps! Over 7 lazy dogs? (Yes) 'no' & $9.50 @home; ";
    text.resize(300);
    playHeadless({"--open", "Notes"}, "tap \"note text\"\nscreenshot ready.png\ntype " + kt8::script::quoted(text) +
                                          "\nexpect-text \"note text\" " + kt8::script::quoted(text) +
                                          "\nscreenshot typed.png\n");
    const kt8::gfx::Bitmap ready = screenshot("ready.png"), typed = screenshot("typed.png");
    const auto noteText = kt8::gfx::Point{160, 200};

    openWindow({"--open", "Notes"});
    click(noteText);
    ASSERT_EQ(waitToShow(ready, kBelowStatusBar), 0) << "the keyboard did not come up";
    std::string output;
    ASSERT_EQ(kt8::test::runProgram(
                  {"xdotool", "windowfocus", "--sync", std::to_string(window), "type", "--delay", "1", text}, &output),
              0)
        << output;
    EXPECT_EQ(waitToShow(typed, kBelowStatusBar), 0) << "the window does not show the text typed, in order";

    closeAndExpectStatusZero();
}

// Pixels of the area, in points of the screen, that differ between the two pictures.
long differingPixelsIn(const kt8::gfx::Bitmap& a, const kt8::gfx::Bitmap& b, const kt8::gfx::Rect& area) {
    long differing = 0;
    for (int y = int(area.y * kScale); y < int((area.y + area.height) * kScale); ++y)
        for (int x = int(area.x * kScale); x < int((area.x + area.width) * kScale); ++x) {
            const kt8::gfx::RGBA8 p = a.pixel(x, y), q = b.pixel(x, y);
            differing += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return differing;
}

// A mouse button held on a key of the top row raises the key's balloon over the note above the
// keyboard, and letting go types the key; an accented letter typed on the computer's keyboard
// arrives as holding its letter's key and choosing it would type it.
TEST_F(DeviceWindowTest, AHeldButtonShowsTheKeysBalloonAndAnAccentedLetterArrives) {
    playHeadless({"--open", "Notes"},
                 "tap \"note text\"\nscreenshot ready.png\ndump ready.json\ntype "
                 "\"W\"\nscreenshot w.png\ntype \"\xC3\xA9\"\nscreenshot typed.png\n");
    const kt8::gfx::Bitmap ready = screenshot("ready.png");
    const auto tree = readJson(device.folder() / "ready.json");
    ASSERT_TRUE(tree);
    // The note is empty, so the keyboard comes up shifted for the sentence's first letter.
    const auto w = frameTitled(*tree, "W");
    ASSERT_TRUE(w);
    // Where the balloon's top stands: above the key, which is above the keyboard for the top row.
    const kt8::gfx::Rect above{w->x, w->y - w->height * 0.9, w->width, w->height * 0.7};

    openWindow({"--open", "Notes"});
    click({160, 200});
    ASSERT_EQ(waitToShow(ready, kBelowStatusBar), 0) << "the keyboard did not come up";
    std::string output;
    ASSERT_EQ(kt8::test::runProgram({"xdotool", "mousemove", "--window", std::to_string(window),
                                     std::to_string(std::lround((w->x + w->width / 2) * kScale)),
                                     std::to_string(std::lround((w->y + w->height / 2) * kScale)), "mousedown", "1"},
                                    &output),
              0)
        << output;
    EXPECT_TRUE(waitToLook([&](const kt8::gfx::Bitmap& shown) { return differingPixelsIn(shown, ready, above) > 200; }))
        << "no balloon rose above the held key";
    ASSERT_EQ(kt8::test::runProgram({"xdotool", "mouseup", "--window", std::to_string(window), "1"}, &output), 0)
        << output;
    EXPECT_EQ(waitToShow(screenshot("w.png"), kBelowStatusBar), 0) << "letting go did not type the key alone";

    ASSERT_EQ(kt8::test::runProgram({"xdotool", "windowfocus", "--sync", std::to_string(window), "type", "\xC3\xA9"},
                                    &output),
              0)
        << output;
    EXPECT_EQ(waitToShow(screenshot("typed.png"), kBelowStatusBar), 0) << "the accented letter did not arrive";

    closeAndExpectStatusZero();
}

// The arrows move the caret of Notes' text: letters typed out of order and put right with Left and
// Right, and an Up and a Down that come back to where they began, end as the note typed in order
// shows it, its caret at the end.
TEST_F(DeviceWindowTest, ArrowKeysMoveTheCaretOfTheTextTypedInto) {
    playHeadless({"--open", "Notes"},
                 "tap \"note text\"\nscreenshot ready.png\ntype \"hello\\nword\"\n"
                 "expect-text \"note text\" \"hello\\nword\"\nscreenshot typed.png\n");
    const kt8::gfx::Bitmap ready = screenshot("ready.png"), typed = screenshot("typed.png");

    openWindow({"--open", "Notes"});
    click({160, 200});
    ASSERT_EQ(waitToShow(ready, kBelowStatusBar), 0) << "the keyboard did not come up";
    const auto type = [&](const std::string& text) {
        std::string output;
        ASSERT_EQ(
            kt8::test::runProgram(
                {"xdotool", "windowfocus", "--sync", std::to_string(window), "type", "--delay", "20", text}, &output),
            0)
            << output;
    };
    const auto keys = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) ASSERT_NO_FATAL_FAILURE(press(name));
    };
    type("hlo");
    keys({"Left", "Left"});
    type("el");
    keys({"Right", "Right", "Return"});
    type("wrd");
    keys({"Up", "Down", "Left", "Left"});
    type("o");
    keys({"Right", "Right"});
    EXPECT_EQ(waitToShow(typed, kBelowStatusBar), 0) << "the window does not show the note put right by the arrows";

    closeAndExpectStatusZero();
}

// How often the process's main thread has gone to sleep and been woken since it started.
long wakeUpsOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

// The misbehaving app of the device's process tests, as "Sleepy": it sleeps five seconds in its
// launch and in each tap, and says in the device's log when it wakes.
void installSleepyApp(const kt8::test::TestDevice& device) {
    fs::create_directories(device.hostPath("/Applications/sleepy.app"));
    device.writeFile("/Applications/sleepy.app/Info.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                     "<key>CFBundleDisplayName</key><string>Sleepy</string>\n"
                     "<key>CFBundleExecutable</key><string>kt8-misbehaving-app</string>\n"
                     "<key>CFBundleIdentifier</key><string>org.keytint8.test.sleepy</string>\n</dict>\n</plist>\n");
}

// The app's frame in a capture of the window, for an app whose top rows are as those below the
// device's status bar: without the Home strip, and with the bar's rows as the app drew them.
kt8::gfx::Bitmap appFrameOf(const kt8::gfx::Bitmap& window, int width, int height) {
    auto frame = kt8::gfx::Bitmap::create(width, height);
    for (int y = 0; frame && y < height; ++y)
        for (int x = 0; x < width; ++x) frame->setPixel(x, y, window.pixel(x, std::max(y, kBelowStatusBar)));
    return std::move(*frame);
}

// Whatever the app in front is doing, the window's own answers do not wait for it: each screen
// below is seen while the app is still asleep, which the app's log line on waking would betray.
TEST_F(DeviceWindowTest, HomeAndTheSwitcherShowAtOnceWhileTheAppInFrontSleeps) {
    installSleepyApp(device.device());
    playHeadless({"--open", ""}, "screenshot home.png\n");
    const kt8::gfx::Bitmap home = screenshot("home.png");
    const auto woke = [&](const std::string& from) {
        return device.device().readFile(kt8::kSystemLogPath).find("sleepy woke from " + from) != std::string::npos;
    };
    const auto switcherWith = [](std::optional<kt8::gfx::Bitmap> snapshot) {
        kt8::device::AppSwitcher switcher({320, 568}, kScale);
        std::vector<kt8::device::SwitcherCard> cards;
        cards.push_back({"Sleepy", std::nullopt, std::move(snapshot)});
        switcher.setCards(std::move(cards));
        return switcher;
    };
    constexpr kt8::gfx::RGBA8 kWhite{255, 255, 255, 255};
    const auto isGrey = [](kt8::gfx::RGBA8 p) { return p.r == p.g && p.g == p.b && p.r >= 126 && p.r <= 129; };

    openWindow({"--open", "Sleepy"});
    // The launch image: a plain screen with the app's icon in its middle (above the icon's letter).
    EXPECT_TRUE(waitToLook([&](const kt8::gfx::Bitmap& shown) {
        return shown.pixel(20, 200) == kWhite && shown.pixel(320, 520) != kWhite;
    })) << "the launch image did not show";
    EXPECT_FALSE(woke("its launch")) << "the launch image waited for the app's first frame";
    press("ctrl+shift+h");
    EXPECT_EQ(waitToShow(home, kBelowStatusBar), 0) << "Home did not show the home screen";
    EXPECT_FALSE(woke("its launch")) << "Home waited for the launching app";
    press("ctrl+shift+a");
    EXPECT_EQ(waitToShow(*switcherWith(std::nullopt).draw(), kBelowStatusBar), 0) << "the switcher did not show";
    EXPECT_FALSE(woke("its launch")) << "the switcher waited for the launching app";

    // Back in the app once it has woken, a tap puts it to sleep again.
    ASSERT_TRUE(waitToLook([&](const kt8::gfx::Bitmap&) { return woke("its launch"); }));
    const auto card = switcherWith(std::nullopt).cardFrame(0);
    ASSERT_TRUE(card);
    click({card->x + card->width / 2, card->y + card->height / 2});
    std::optional<kt8::gfx::Bitmap> appScreen;
    ASSERT_TRUE(waitToLook([&](const kt8::gfx::Bitmap& shown) {
        if (!isGrey(shown.pixel(320, 568)) || !isGrey(shown.pixel(20, 1000))) return false;
        appScreen = appFrameOf(shown, 640, 1136);
        return true;
    })) << "the switcher's card did not bring the app back";
    click({160, 284});
    press("ctrl+shift+h");
    EXPECT_EQ(waitToShow(home, kBelowStatusBar), 0) << "Home did not show the home screen";
    EXPECT_FALSE(woke("a tap")) << "Home waited for the app busy with a tap";
    press("ctrl+shift+a");
    EXPECT_EQ(waitToShow(*switcherWith(std::move(appScreen)).draw(), kBelowStatusBar), 0)
        << "the switcher did not show";
    EXPECT_FALSE(woke("a tap")) << "the switcher waited for the app busy with a tap";

    closeAndExpectStatusZero();
}

// A signal ends the device in its window as the window's closing does: its app ends with it, and
// then the device dies of the signal, as whoever sent it expects.
TEST_F(DeviceWindowTest, ASignalEndsTheWindowAndItsApp) {
    openWindow({"--open", kt8::test::kFrontEndTestApp});
    std::vector<pid_t> apps;
    for (auto end = std::chrono::steady_clock::now() + kPatience;
         apps.empty() && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms))
        for (const pid_t child : kt8::test::childrenOf(pid))
            if (kt8::test::programOf(child) == "kt8-frontends-testapp") apps.push_back(child);
    ASSERT_EQ(apps.size(), 1u) << "the app did not start";
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const auto status = waitForExit(pid);
    ASSERT_TRUE(status) << "the device did not end";
    EXPECT_EQ(*status, 128 + SIGTERM);
    pid = -1;
    EXPECT_TRUE(kt8::test::groupEndsWithin(apps.front(), kPatience));
}

// At rest the window's loop sleeps: with Notes in front and its keyboard up, nothing wakes the
// device's main thread over a stretch without input (but the clock's minute, kept out of it).
TEST_F(DeviceWindowTest, AtRestWithTheKeyboardUpTheLoopSleeps) {
    playHeadless({"--open", "Notes"}, "tap \"note text\"\nscreenshot ready.png\n");
    const kt8::gfx::Bitmap ready = screenshot("ready.png");
    openWindow({"--open", "Notes"});
    click({160, 200});
    ASSERT_EQ(waitToShow(ready, kBelowStatusBar), 0) << "the keyboard did not come up";
    // The last answers and frames come in; then a stretch well clear of the clock's minute on both
    // sides, since a loaded machine may serve the minute's redraw a moment late.
    std::this_thread::sleep_for(1s);
    const auto clearOfTheMinute = [] {
        const auto intoTheMinute = std::chrono::system_clock::now().time_since_epoch() % 1min;
        return intoTheMinute > 5s && intoTheMinute < 50s;
    };
    while (!clearOfTheMinute()) std::this_thread::sleep_for(100ms);
    const long before = wakeUpsOf(pid);
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(wakeUpsOf(pid), before) << "the device's loop woke without input";

    closeAndExpectStatusZero();
}

}  // namespace
