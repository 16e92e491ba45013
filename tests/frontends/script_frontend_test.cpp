#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSBundle.h"
#include "platform/system/LaunchEnvironment.h"
#include "platform/graphics/png_codec.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/HostProcess.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTestApp = fs::path(KT8_BIN_DIR) / "kt8-frontends-testapp";

class ScriptFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("kt8-script-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path writeScript(const std::string& source) {
        const fs::path file = folder / "test.kt8script";
        std::ofstream(file) << source;
        return file;
    }
    // Runs the test app in `folder` with the script front end and these extra settings.
    int run(const std::vector<std::string>& environment, std::string* output) {
        std::vector<std::string> argv = {"/usr/bin/env", "-C", folder.string(), "KT8_FRONTEND=script"};
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.push_back(kTestApp.string());
        return kt8::test::runProgram(argv, output);
    }

    fs::path folder;
};

TEST_F(ScriptFrontEndTest, PlaysTheScriptAndWritesIntoTheCurrentDirectory) {
    const fs::path script = writeScript("# switch tabs\ntap \"Second\"\nwait\nscreenshot shot.png\n");
    std::string output;
    ASSERT_EQ(run({"KT8_SCRIPT=" + script.string()}, &output), 0) << output;
    EXPECT_EQ(output, "");
    auto shot = kt8::gfx::decodePNGFile(folder / "shot.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 640);
    EXPECT_EQ(shot->height(), 1136);
    EXPECT_EQ(shot->pixel(20, 900), (kt8::gfx::RGBA8{255, 200, 120, 255}));
}

TEST_F(ScriptFrontEndTest, ThePadModelGivesThePadScreen) {
    const fs::path script = writeScript("screenshot pad.png\n");
    std::string output;
    ASSERT_EQ(run({"KT8_SCRIPT=" + script.string(), "KT8_MODEL=pad"}, &output), 0) << output;
    auto shot = kt8::gfx::decodePNGFile(folder / "pad.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 1536);
    EXPECT_EQ(shot->height(), 2048);
}

struct FailingRun {
    const char* name;
    std::string script;                   // written to the script file when not empty
    std::vector<std::string> environment;  // "SCRIPT" stands for KT8_SCRIPT naming that file
    std::string message;
};

TEST_F(ScriptFrontEndTest, StopsAtTheFirstFailureAndNamesTheLine) {
    const std::string file = (folder / "test.kt8script").string();
    const FailingRun cases[] = {
        {"a command fails", "wait\ntap \"Nope\"\nscreenshot never.png\n", {"SCRIPT"},
         "script: " + file + ": line 2 `tap \"Nope\"`: no visible element titled \"Nope\"\n"},
        {"a line is malformed", "wait\n\ndrag 1,2\n", {"SCRIPT"}, "script: " + file + ": line 3 `drag 1,2`: expected the end point as X,Y\n"},
        {"no script is named", "", {}, "script: KT8_SCRIPT names no script\n"},
        {"the script is missing", "", {"KT8_SCRIPT=" + (folder / "absent").string()},
         "script: cannot read the script " + (folder / "absent").string() + " (missing, unreadable or over 1 MiB)\n"},
    };
    for (const FailingRun& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.script.empty()) writeScript(c.script);
        std::vector<std::string> environment;
        for (const std::string& e : c.environment) environment.push_back(e == "SCRIPT" ? "KT8_SCRIPT=" + file : e);
        std::string output;
        EXPECT_EQ(run(environment, &output), 1);
        EXPECT_EQ(output, c.message);
        EXPECT_FALSE(fs::exists(folder / "never.png"));
    }
}

TEST(LaunchEnvironment, SetsTheDeviceTheScreenAndTheBundle) {
    ::setenv("KT8_DEVICE", "/tmp/some-device", 1);
    ::setenv("KT8_MODEL", "pad", 1);
    kt8::prepareLaunchEnvironment();
    EXPECT_EQ(kt8::deviceRoot(), fs::path("/tmp/some-device"));
    EXPECT_EQ(kt8::screenTraits().size.width, 768);
    EXPECT_EQ(kt8::screenTraits().idiom, 1);
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath()->string(), "/Applications/Keytint8Settings.app");

    ::setenv("KT8_MODEL", "watch", 1);
    testing::internal::CaptureStderr();
    kt8::prepareLaunchEnvironment();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "KT8_MODEL: no device model \"watch\"; using the phone\n");
    EXPECT_EQ(kt8::screenTraits().size.width, 320);
    EXPECT_EQ(kt8::screenTraits().scale, 2);
    ::unsetenv("KT8_DEVICE");
    ::unsetenv("KT8_MODEL");
}

}  // namespace
