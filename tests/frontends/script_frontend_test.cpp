// Scripts played headless by the device process, with the front-end test app in a process of its
// own: what the app draws reaches the device's screenshots, a dump is written where the script
// runs, the device's own commands act around the app, and a failing line stops the script with
// its number.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/device/StatusBar.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/png_codec.h"
#include "platform/system/LaunchEnvironment.h"
#include "platform/uikit/UIScreen.h"
#include "tests/frontends/FrontEndDevice.h"
#include "tests/frontends/ScreenDifference.h"
#include "tests/support/HostProcess.h"
#include "tests/support/Json.h"

namespace {

namespace fs = std::filesystem;
using kt8::test::FrontEndDevice;

// Both colours repeat what the two tabs' onTap handlers in TestScreen.cpp give the page, and must
// change together with them.
constexpr kt8::gfx::RGBA8 kFirstTabPage{200, 220, 255, 255};
constexpr kt8::gfx::RGBA8 kSecondTabPage{255, 200, 120, 255};
// Below the status bar, whose clock may move on between two runs.
constexpr int kBelowStatusBar = static_cast<int>(kt8::device::kStatusBarHeight * 2);

// A file that cannot be opened leaves the text empty, so the parser decides the outcome and the
// caller asserts on the optional it gets.
std::optional<kt8::test::Json> readJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return kt8::test::parseJson(text.str());
}

// The first view in the dump with this title, depth first.
const kt8::test::Json* viewTitled(const kt8::test::Json& view, const std::string& title) {
    // A view without a title has null there, so that is tested before the string is read. The
    // answer points into the dump, which must outlive it.
    if (!view["title"].isNull() && view["title"].string() == title) return &view;
    for (const kt8::test::Json& child : view["children"].array())
        if (const kt8::test::Json* found = viewTitled(child, title)) return found;
    return nullptr;
}

TEST(ScriptFrontEnd, PlaysTheScriptInTheAppAndWritesIntoTheCurrentDirectory) {
    FrontEndDevice device;
    std::string output;
    ASSERT_EQ(device.play("# switch tabs\ntap \"Second\"\nwait\nscreenshot shot.png\ndump tree.json\n", &output), 0)
        << output;
    // A script that succeeds prints nothing.
    EXPECT_EQ(output, "");

    auto shot = kt8::gfx::decodePNGFile(device.folder() / "shot.png");
    ASSERT_TRUE(shot);
    // The phone is 320 by 568 points at scale 2, hence 640 by 1136 pixels.
    EXPECT_EQ(shot->width(), 640);
    EXPECT_EQ(shot->height(), 1136);
    // Pixel (20, 900) is point (10, 450), which lies on the page just left of the "Level" strip
    // that starts at x 20, so it shows the page's own colour.
    EXPECT_EQ(shot->pixel(20, 900), kSecondTabPage);

    // The dump comes from the app's process, yet lands beside the screenshot.
    const auto tree = readJson(device.folder() / "tree.json");
    ASSERT_TRUE(tree);
    const kt8::test::Json* second = viewTitled(*tree, "Second");
    ASSERT_TRUE(second);
    // The dump gives frames in points: 160 here is pixel 320 in the screenshot.
    EXPECT_EQ((*second)["frame"].numbers(), (std::vector<double>{160, 519, 160, 49}));
    // The page is the first view added to the window, so it is the root's first child; another
    // view added before it would break this lookup.
    const std::vector<double> page = (*tree)["children"][0]["backgroundColor"].numbers();
    const double expected[] = {kSecondTabPage.r / 255.0, kSecondTabPage.g / 255.0, kSecondTabPage.b / 255.0, 1};
    // Asserted before the loop, which reads four entries by index.
    ASSERT_EQ(page.size(), 4u);
    // The app computes its colours in float and the expected ones are double, so 200/255 agrees
    // only to about seven digits.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(page[i], expected[i], 1e-6);
}

// One start of the device process: the model it was laid out with, the options added, and the
// screenshot size in pixels. The last two rows set the two models against each other, and the
// option wins.
struct ModelCase {
    const char* deviceModel;  // as the device was laid out
    std::vector<std::string> arguments;
    int width, height;
};

TEST(ScriptFrontEnd, TheDevicesModelOrTheModelOptionGivesTheScreen) {
    const ModelCase cases[] = {
        {"phone", {}, 640, 1136},
        {"pad", {}, 1536, 2048},
        {"phone", {"--model", "pad"}, 1536, 2048},
        {"pad", {"--model", "phone"}, 640, 1136},
    };
    for (const ModelCase& c : cases) {
        // `arguments` is either empty or an option followed by its value, so index 1 is the model
        // name.
        SCOPED_TRACE(std::string(c.deviceModel) + (c.arguments.empty() ? "" : " " + c.arguments[1]));
        // The model is fixed when the device is laid out, so each row needs a device of its own.
        FrontEndDevice device(c.deviceModel);
        std::vector<std::string> arguments = c.arguments;
        // The script's path must come straight after `--script`, so it is appended on the next
        // line.
        for (const char* a : {"--open", kt8::test::kFrontEndTestApp, "--script"}) arguments.emplace_back(a);
        arguments.push_back(device.writeScript("screenshot screen.png\n").string());
        std::string output;
        ASSERT_EQ(kt8::test::runProgram(device.deviceCommand(arguments), &output), 0) << output;
        auto shot = kt8::gfx::decodePNGFile(device.folder() / "screen.png");
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->width(), c.width);
        EXPECT_EQ(shot->height(), c.height);
    }
}

TEST(ScriptFrontEnd, TheDevicesCommandsActAroundTheRunningApp) {
    FrontEndDevice device;
    std::string output;
    // A first run takes a picture of the home screen, which the later `home` and `quit` pictures
    // are compared with. Both runs use the same device, so the two home screens should match.
    ASSERT_EQ(kt8::test::runProgram(device.deviceCommand({"--open", "", "--script",
                                                          device.writeScript("screenshot start.png\n").string()}),
                                    &output),
              0)
        << output;
    // The tap on "Second" leaves a mark in the running app: a page still in that colour after
    // `home` and `open` means the process lived on. The turn back to portrait comes before `quit`
    // so that quit.png is upright like start.png.
    ASSERT_EQ(
        device.play("tap \"Second\"\nidle 0.2\nhome\nscreenshot home.png\nopen \"FrontEndTest\"\nscreenshot back.png\n"
                    "turn landscape\nscreenshot turned.png\nturn portrait\nquit \"FrontEndTest\"\nscreenshot quit.png\n"
                    "open \"FrontEndTest\"\nscreenshot fresh.png\n",
                    &output),
        0)
        << output;
    auto start = kt8::gfx::decodePNGFile(device.folder() / "start.png");
    auto home = kt8::gfx::decodePNGFile(device.folder() / "home.png");
    auto back = kt8::gfx::decodePNGFile(device.folder() / "back.png");
    auto turned = kt8::gfx::decodePNGFile(device.folder() / "turned.png");
    auto quit = kt8::gfx::decodePNGFile(device.folder() / "quit.png");
    auto fresh = kt8::gfx::decodePNGFile(device.folder() / "fresh.png");
    // All six are asserted together, as each is dereferenced below.
    ASSERT_TRUE(start && home && back && turned && quit && fresh);

    EXPECT_EQ(kt8::test::differingPixels(*home, *start, kBelowStatusBar), 0) << "home did not show the home screen";
    // If the screen were still turned, the picture would be 640 high against 1136 expected, and
    // differingPixels would answer -1, which fails this as well.
    EXPECT_EQ(kt8::test::differingPixels(*quit, *start, kBelowStatusBar), 0)
        << "quitting the app in front did not show the home screen";
    // The app came back as it was left: the same process, still on its second tab.
    EXPECT_EQ(back->pixel(20, 900), kSecondTabPage);
    // Landscape swaps the phone's 640 by 1136.
    EXPECT_EQ(turned->width(), 1136);
    EXPECT_EQ(turned->height(), 640);
    // Quitting ended that process; opening the app again starts it afresh on its first tab.
    EXPECT_EQ(fresh->pixel(20, 900), kFirstTabPage);
}

struct FailingRun {
    const char* name;
    std::string script;
    // After --device; "SCRIPT" stands for the script file.
    std::vector<std::string> arguments;
    // Every row here expects 1, also for a script that cannot be read; a bad command line gives 2
    // instead.
    int status;
    std::string message;  // "SCRIPT" stands for the script file
};

TEST(ScriptFrontEnd, StopsAtTheFirstFailureAndNamesTheLine) {
    const std::vector<std::string> withTheApp = {"--open", kt8::test::kFrontEndTestApp, "--script", "SCRIPT"};
    const FailingRun cases[] = {
        {"a command fails in the app", "wait\ntap \"Nope\"\nscreenshot never.png\n", withTheApp, 1,
         "script: SCRIPT: line 2 `tap \"Nope\"`: no visible element titled \"Nope\"\n"},
        {"a line is malformed", "wait\n\ndrag 1,2\nscreenshot never.png\n", withTheApp, 1,
         "script: SCRIPT: line 3 `drag 1,2`: expected the end point as X,Y\n"},
        {"an app is not installed", "home\nopen \"Nope\"\nscreenshot never.png\n", withTheApp, 1,
         "script: SCRIPT: line 2 `open \"Nope\"`: no app named \"Nope\" is installed\n"},
        {"an app to quit is not running", "quit \"Keytint8Settings\"\nscreenshot never.png\n", withTheApp, 1,
         "script: SCRIPT: line 1 `quit \"Keytint8Settings\"`: \"Keytint8Settings\" is not running\n"},
        {"no app is in front",
         "screenshot home.png\ntap \"Second\"\nscreenshot never.png\n",
         {"--open", "", "--script", "SCRIPT"},
         1,
         "script: SCRIPT: line 2 `tap \"Second\"`: no app is in front\n"},
        {"the script is missing",
         "",
         {"--open", kt8::test::kFrontEndTestApp, "--script", "absent"},
         1,
         "script: cannot read the script absent (missing, unreadable or over 1 MiB)\n"},
    };
    // One device serves all the rows, and never.png must be absent after each of them.
    FrontEndDevice device;
    for (const FailingRun& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = device.writeScript(c.script).string();
        std::vector<std::string> arguments;
        // Only an argument that is exactly SCRIPT is replaced, so `absent` goes through as it
        // stands.
        for (const std::string& a : c.arguments) arguments.push_back(a == "SCRIPT" ? file : a);
        std::string output;
        EXPECT_EQ(kt8::test::runProgram(device.deviceCommand(arguments), &output), c.status);
        std::string message = c.message;
        // The script's path is known only at run time, so it is put into the expected message
        // here, six characters at a time until none are left. The path must not contain that word
        // itself, or the loop would find it again.
        for (std::size_t at; (at = message.find("SCRIPT")) != std::string::npos;) message.replace(at, 6, file);
        EXPECT_EQ(output, message);
        EXPECT_FALSE(fs::exists(device.folder() / "never.png"));
    }
}

TEST(LaunchEnvironment, SetsTheDeviceTheScreenAndTheBundle) {
    ::setenv("KT8_DEVICE", "/tmp/some-device", 1);
    ::setenv("KT8_MODEL", "pad", 1);
    // The variables are read during this call, so they must be set before it.
    kt8::prepareLaunchEnvironment();
    EXPECT_EQ(kt8::deviceRoot(), fs::path("/tmp/some-device"));
    // The pad is 768 points wide, half of the 1536 pixels its screenshots have.
    EXPECT_EQ(kt8::screenTraits().size.width, 768);
    // UIKit numbers the pad idiom 1 and the phone 0.
    EXPECT_EQ(kt8::screenTraits().idiom, 1);
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath()->string(), "/Applications/Keytint8Settings.app");

    ::setenv("KT8_MODEL", "watch", 1);
    // Capturing starts only now, so the comparison sees just what the second call prints.
    testing::internal::CaptureStderr();
    kt8::prepareLaunchEnvironment();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "KT8_MODEL: no device model \"watch\"; using the phone\n");
    // The first call had set the pad's 768, so 320 shows that the fallback really replaces the
    // earlier screen and does not merely leave it in place.
    EXPECT_EQ(kt8::screenTraits().size.width, 320);
    EXPECT_EQ(kt8::screenTraits().scale, 2);
    ::unsetenv("KT8_DEVICE");
    ::unsetenv("KT8_MODEL");
}

}  // namespace
