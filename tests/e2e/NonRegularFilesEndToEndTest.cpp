// Something other than a regular file where a host app reads: a FIFO, a folder, a device, a link
// to a FIFO or a dangling link at the settings path or the picture path. The keyboard is still
// built, at once, as if the file were missing; a FIFO used to hang every app showing a keyboard.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <sstream>

#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"
#include "tests/support/NonRegularFiles.h"

namespace kt8::test {
namespace {

namespace fs = std::filesystem;

using kt8::test::NonRegularKind;
const auto& kKinds = kt8::test::kNonRegularKinds;

// The keyboard `kt8 host` builds on the device, or nothing. The host gets a generous while and is
// ended after it, so that a reader that blocks fails the test instead of hanging the run.
std::optional<Json> keyboardOf(const TestDevice& device) {
    std::string output;
    const int status = runProgram({"timeout", "--kill-after=10", "120", std::string(KT8_BIN_DIR) + "/kt8", "host",
                                   "--device", device.root().string()},
                                  &output);
    EXPECT_EQ(status, 0) << output;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("{")) return parseJson(line);
    ADD_FAILURE() << "no keyboard in: " << output;
    return std::nullopt;
}

// Each kind in turn at the device path, with `check` run on the keyboard built meanwhile.
void forEachKindAt(const TestDevice& device, const std::string& devicePath,
                   const std::function<void(const Json&)>& check) {
    const fs::path path = device.hostPath(devicePath);
    const fs::path aside = device.root() / "aside";
    for (const NonRegularKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        fs::create_directory(aside);
        kind.make(path, aside);
        if (const auto keyboard = keyboardOf(device)) check(*keyboard);
        fs::remove_all(path);
        fs::remove_all(aside);
    }
}

TEST(NonRegularFilesEndToEnd, SettingsThatAreNotAFileTurnBothModesOff) {
    TestDevice device;
    forEachKindAt(device, kSettingsPath, [](const Json& keyboard) {
        EXPECT_EQ(keyboard["GlobalisSwitch"].number(), 0);
        EXPECT_TRUE(keyboard["lightKeyboard"].boolean());
        EXPECT_TRUE(keyboard["backdrop"]["backgroundColor"].isNull());
        EXPECT_EQ(keyboard["backdrop"]["subviews"].array().size(), 1u);
    });
}

TEST(NonRegularFilesEndToEnd, APictureThatIsNotAFileShowsNoPicture) {
    TestDevice device;
    device.writeSettings("<key>image_open</key><string>1</string>");
    forEachKindAt(device, kPicturePath, [](const Json& keyboard) {
        const Json& subviews = keyboard["backdrop"]["subviews"];
        ASSERT_EQ(subviews.array().size(), 2u);
        EXPECT_EQ(subviews[1]["class"].string(), "UIImageView");
        EXPECT_TRUE(subviews[1]["image"].isNull());
    });
}

TEST(NonRegularFilesEndToEnd, TheLoaderPassesOverAFIFOLibraryAndSkipsALibraryWhoseFilterListIsAFIFO) {
    TestDevice device;
    const fs::path libraries = device.hostPath("/Library/MobileSubstrate/DynamicLibraries");
    ASSERT_EQ(::mkfifo((libraries / "Another.dylib").c_str(), 0644), 0);
    const auto withAFIFOLibrary = keyboardOf(device);
    ASSERT_TRUE(withAFIFOLibrary);
    EXPECT_EQ((*withAFIFOLibrary)["GlobalisSwitch"].number(), 0);

    fs::remove(libraries / "Keytint8.plist");
    ASSERT_EQ(::mkfifo((libraries / "Keytint8.plist").c_str(), 0644), 0);
    const auto withAFIFOFilter = keyboardOf(device);
    ASSERT_TRUE(withAFIFOFilter);
    EXPECT_TRUE((*withAFIFOFilter)["GlobalisSwitch"].isNull());
}

}  // namespace
}  // namespace kt8::test
