// The window front end on a real X server (Xvfb under ctest): the window opens at device pixels,
// shows what the script front end's screenshot shows, follows a real click and a turned wheel made
// by xdotool, and ends with status 0 when the window is closed. The window is captured from the X server itself,
// so the test sees what a person would, not what the front end believes it drew.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/graphics/png_codec.h"
#include "tests/support/HostProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kTestApp = fs::path(KT8_BIN_DIR) / "kt8-frontends-testapp";
// Patience for a loaded machine; the checks poll, so a quick one passes at once.
constexpr auto kPatience = 20s;

bool onPath(const std::string& program) { return kt8::test::runProgram({"sh", "-c", "command -v " + program}) == 0; }

// The window's pixels as the X server holds them, as straight RGB (alpha 255).
std::optional<kt8::gfx::Bitmap> capture(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    auto bitmap = kt8::gfx::Bitmap::create(attributes.width, attributes.height);
    for (int y = 0; bitmap && y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            bitmap->setPixel(x, y, {static_cast<std::uint8_t>((p & image->red_mask) >> 16), static_cast<std::uint8_t>((p & image->green_mask) >> 8),
                                    static_cast<std::uint8_t>(p & image->blue_mask), 255});
        }
    XDestroyImage(image);
    return bitmap;
}

// How many pixels differ by more than a rounding step in any channel; -1 for different sizes.
long differingPixels(const kt8::gfx::Bitmap& a, const kt8::gfx::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    long count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(p.r - q.r) > 1 || std::abs(p.g - q.g) > 1 || std::abs(p.b - q.b) > 1) ++count;
        }
    return count;
}

// Waits for the window to show `expected`; answers the last difference seen.
long waitToShow(Display* display, Window window, const kt8::gfx::Bitmap& expected) {
    long difference = -2;
    for (auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms)) {
        if (auto shown = capture(display, window)) difference = differingPixels(*shown, expected);
        if (difference == 0) break;
    }
    return difference;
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
    for (auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return std::nullopt;
}

class WindowFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: ctest runs this under xvfb-run";
        if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
        folder = fs::temp_directory_path() / ("kt8-window-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        display = XOpenDisplay(nullptr);
        ASSERT_TRUE(display) << "cannot open the X display " << std::getenv("DISPLAY");
    }
    void TearDown() override {
        if (pid > 0 && !waitForExit(pid)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (display) XCloseDisplay(display);
        if (!folder.empty()) fs::remove_all(folder);
    }

    fs::path folder;
    Display* display = nullptr;
    pid_t pid = -1;
};

TEST_F(WindowFrontEndTest, ShowsTheScreenFollowsAClickAndTheWheelAndClosesCleanly) {
    // What the screen must look like, from the script front end; the last scroll goes as far as
    // the test screen's scroll view goes.
    std::ofstream(folder / "reference.kt8script")
        << "screenshot before.png\ntap \"Second\"\nscreenshot after.png\nscroll 10000 at 275,280\nscreenshot scrolled.png\n";
    std::string output;
    ASSERT_EQ(kt8::test::runProgram({"/usr/bin/env", "-C", folder.string(), "KT8_FRONTEND=script",
                                     "KT8_SCRIPT=" + (folder / "reference.kt8script").string(), kTestApp.string()},
                                    &output),
              0)
        << output;
    auto before = kt8::gfx::decodePNGFile(folder / "before.png");
    auto after = kt8::gfx::decodePNGFile(folder / "after.png");
    auto scrolled = kt8::gfx::decodePNGFile(folder / "scrolled.png");
    ASSERT_TRUE(before && after && scrolled);

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("KT8_", 0) != 0 && std::string_view(*e).rfind("LSAN_OPTIONS=", 0) != 0) environment.emplace_back(*e);
    // The libdbus that SDL starts leaves allocations that the leak checker counts as lost; the
    // front ends' own code is leak-checked through the script front end's tests.
    environment.emplace_back("LSAN_OPTIONS=detect_leaks=0");
    environment.emplace_back("KT8_FRONTEND=window");
    environment.emplace_back("KT8_MODEL=phone");
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = kTestApp.string();
    char* argv[] = {program.data(), nullptr};
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    std::string found;
    ASSERT_EQ(kt8::test::runProgram({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Keytint8Settings$"}, &found), 0) << found;
    const Window window = std::stoul(found);

    EXPECT_EQ(waitToShow(display, window, *before), 0) << "the window never showed the screen the script front end drew";

    // The second tab's centre, 240,543.5 points, at two pixels a point.
    ASSERT_EQ(kt8::test::runProgram({"xdotool", "mousemove", "--window", std::to_string(window), "480", "1087", "click", "1"}, &output), 0) << output;
    EXPECT_EQ(waitToShow(display, window, *after), 0) << "the window did not follow the click on the second tab";

    // Ten steps down over the scroll view at 275,280 points are more than its content holds.
    ASSERT_EQ(kt8::test::runProgram({"xdotool", "mousemove", "--window", std::to_string(window), "550", "560", "click", "--repeat", "10", "5"}, &output), 0) << output;
    EXPECT_EQ(waitToShow(display, window, *scrolled), 0) << "the window did not scroll under the wheel";

    askToClose(display, window);
    const auto status = waitForExit(pid);
    ASSERT_TRUE(status) << "the app did not end when its window was closed";
    EXPECT_EQ(*status, 0);
    pid = -1;
}

}  // namespace
