// Notes on a whole device keeps its note however it is quit: by a script's quit, from the
// switcher after Home, or with the device itself ending; and a bad file starts what can be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/DevicePaths.h"
#include "tests/e2e/DeviceRun.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

constexpr const char* kTyped = "open \"Notes\"\ntap \"note text\"\ntype \"Buy milk\\nand eggs\"\n";
constexpr const char* kShown = "expect-text \"note text\" \"Buy milk\\nand eggs\"\n";

int play(const TestDevice& device, const std::string& script, std::string& output) {
    return runOnDevice(device, script, device.root(), &output);
}

TEST(NoteKeepingOnTheDevice, TheNoteTypedIsThereWhenNotesIsOpenedAgainHoweverItWasQuit) {
    const struct {
        const char* how;
        std::string first;   // typed, then quit
        std::string second;  // opened again, on a device started afresh when not empty
    } cases[] = {
        {"a script's quit", std::string(kTyped) + "quit \"Notes\"\nopen \"Notes\"\n" + kShown, ""},
        {"home, then quit as the switcher does",
         std::string(kTyped) + "home\nquit \"Notes\"\nopen \"Notes\"\n" + kShown, ""},
        {"the device ending", kTyped, std::string("open \"Notes\"\n") + kShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TestDevice device;
        std::string output;
        ASSERT_EQ(play(device, c.first, output), 0) << output;
        if (!c.second.empty()) {
            ASSERT_EQ(play(device, c.second, output), 0) << output;
        }
        EXPECT_EQ(device.readFile(kNotePath), "Buy milk\nand eggs");
    }
}

TEST(NoteKeepingOnTheDevice, ABadNoteFileOpensWhatCanBeReadAndATooLongOneIsLeftAlone) {
    TestDevice device;
    std::filesystem::create_directories(device.hostPath(kNotesFolder));
    device.writeFile(kNotePath, "caf\xE9");
    std::string output;
    ASSERT_EQ(play(device, "open \"Notes\"\nexpect-text \"note text\" \"caf\xEF\xBF\xBD\"\nquit \"Notes\"\n", output),
              0)
        << output;

    const std::string tooLong(2 << 20, 'x');
    device.writeFile(kNotePath, tooLong);
    ASSERT_EQ(play(device, "open \"Notes\"\nexpect-text \"note text\" \"\"\nhome\nquit \"Notes\"\n", output), 0)
        << output;
    EXPECT_EQ(device.readFile(kNotePath), tooLong) << "a note Notes could not show is not written over";
    EXPECT_NE(device.readFile(kSystemLogPath).find(std::string("Notes: cannot read ") + kNotePath), std::string::npos);
}

}  // namespace
}  // namespace kt8::test
