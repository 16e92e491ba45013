// A settings file that some other writer made, with a key the settings app does not know whose
// string holds a control character: saving a colour over it twice still saves, keeps the key, and
// the next keyboard shows the colour.
#include <gtest/gtest.h>

#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

// Python's plistlib writes the binary form, as a writer independent of the platform's.
void writeBinarySettingsWithAControlCharacter(const TestDevice& device) {
    const std::string script =
        "import plistlib, sys\n"
        "settings = {'x': 'a\\x01b', 'open': '1', 'r': 0.5, 'g': 0.25, 'b': 0.75, 'a': 1.0}\n"
        "open(sys.argv[1], 'wb').write(plistlib.dumps(settings, fmt=plistlib.FMT_BINARY))\n";
    std::string output;
    ASSERT_EQ(runProgram({"python3", "-c", script, device.hostPath(kSettingsPath).string()}, &output), 0) << output;
}

class ControlCharacterSettings : public ::testing::TestWithParam<int> {};

TEST_P(ControlCharacterSettings, SaveTwiceKeepsTheKeyAndTheKeyboardShowsTheColour) {
    TestDevice device(GetParam());
    writeBinarySettingsWithAControlCharacter(device);

    std::string output;
    ASSERT_EQ(device.playScript("tap \"green\"\n"
                                "tap \"Save\"\n"
                                "expect-alert \"Save Success\"\n"
                                "tap \"OK\"\n"
                                "tap \"Save\"\n"
                                "expect-alert \"Save Success\"\n",
                                &output),
              0)
        << output;

    const std::string saved = device.readFile(kSettingsPath);
    EXPECT_NE(saved.find("\t<key>x</key>\n\t<string>a&#1;b</string>\n"), std::string::npos) << saved;
    const auto keyboard = buildOneKeyboard(device.dataModel(), device.root());
    ASSERT_TRUE(keyboard) << device.readFile("/var/log/syslog");
    const std::vector<double> green = {0, 1, 0, 1};
    EXPECT_EQ((*keyboard)["backdrop"]["backgroundColor"].numbers(), green);
    EXPECT_EQ((*keyboard)["GlobalisSwitch"].number(), 1);
    EXPECT_FALSE((*keyboard)["lightKeyboard"].boolean());
}

INSTANTIATE_TEST_SUITE_P(DataModels, ControlCharacterSettings, ::testing::Values(32, 64),
                         [](const auto& param) { return "arch" + std::to_string(param.param); });

}  // namespace
}  // namespace kt8::test
