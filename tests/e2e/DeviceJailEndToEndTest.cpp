// A device folder that someone else could write to cannot make whoever runs it write into, or show,
// files outside it: links that lead outside the device are refused by the device process and by
// every app, with a log line naming the device path. And a device whose apps are installed starts
// from a read-only folder, where a Save fails and says so.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOutsideText = "a file of whoever runs the device\n";

class DeviceJailEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        outside = device.root().string() + "-outside";
        fs::create_directories(outside / "folder");
        std::ofstream(outside / "file") << kOutsideText;
    }
    void TearDown() override { fs::remove_all(outside); }

    // Puts a link to `target` where the device has `devicePath`.
    void linkOutside(const std::string& devicePath, const fs::path& target) const {
        fs::remove_all(device.hostPath(devicePath));
        fs::create_symlink(target, device.hostPath(devicePath));
    }

    bool outsideFolderEmpty() const { return fs::is_empty(outside / "folder"); }

    TestDevice device{32};
    fs::path outside;
};

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(DeviceJailEndToEnd, AKeyboardPictureAndALogThatLeadOutsideAreNeitherShownNorWritten) {
    device.writeSettings("<key>image_open</key><string>1</string>");
    device.writePNG(kPicturePath, 16, 8);
    fs::copy_file(device.hostPath(kPicturePath), outside / "picture.png");
    linkOutside(kPicturePath, outside / "picture.png");
    const auto keyboard = buildOneKeyboard(32, device.root());
    ASSERT_TRUE(keyboard);
    const Json& subviews = (*keyboard)["backdrop"]["subviews"];
    ASSERT_EQ(subviews.array().size(), 2u);
    EXPECT_TRUE(subviews[1]["image"].isNull()) << "a picture outside the device was shown";
    const std::string log = device.readFile("/var/log/syslog");
    EXPECT_NE(log.find("refused " + std::string(kPicturePath)), std::string::npos) << log;
    EXPECT_EQ(log.find(device.root().string()), std::string::npos) << log;

    linkOutside("/var/log/syslog", outside / "file");
    ASSERT_TRUE(buildOneKeyboard(32, device.root()));
    EXPECT_EQ(readText(outside / "file"), kOutsideText);
}

TEST_F(DeviceJailEndToEnd, ASaveIntoASettingsFolderThatLeadsOutsideFailsAndWritesNothingThere) {
    linkOutside("/var/mobile/Library/Preferences", outside / "folder");
    std::string output;
    ASSERT_EQ(device.playScript("tap \"Save\"\nexpect-alert \"Save Failed\"\n", &output), 0) << output;
    EXPECT_TRUE(outsideFolderEmpty());
    const std::string log = device.readFile("/var/log/syslog");
    EXPECT_NE(log.find("refused /var/mobile/Library/Preferences"), std::string::npos) << log;
}

TEST_F(DeviceJailEndToEnd, AnAppBundleThatLeadsOutsideIsNeitherWrittenNorListed) {
    linkOutside("/Applications/Notes.app", outside / "folder");
    std::string output;
    ASSERT_EQ(device.playScript("wait\n", &output), 0) << output;
    EXPECT_TRUE(outsideFolderEmpty()) << "the device wrote a bundle outside itself";
    EXPECT_NE(device.readFile("/var/log/syslog").find("refused /Applications/Notes.app"), std::string::npos);
}

// A read-only bind mount needs a mount namespace of our own; where there is none, the test says so.
TEST_F(DeviceJailEndToEnd, AReadOnlyDeviceWithItsAppsStartsAndASaveSaysItFailed) {
    std::string output;
    ASSERT_EQ(device.playScript("wait\n", &output), 0) << output;  // its apps installed, as any started device
    if (runProgram({"unshare", "-rm", "true"}, &output) != 0) GTEST_SKIP() << "no mount namespace here: " << output;
    const fs::path root = device.root();
    const fs::path script = fs::path(device.root().string() + "-outside") / "save.kt8";
    std::ofstream(script) << "tap \"Save\"\nexpect-alert \"Save Failed\"\n";
    const int status = runProgram(
        {"unshare", "-rm", "sh", "-c", "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"", root.string(),
         std::string(KT8_BIN_DIR) + "/kt8", "settings", "--device", root.string(), "--script", script.string()},
        &output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("cannot install"), std::string::npos) << output;
}

}  // namespace
}  // namespace kt8::test
