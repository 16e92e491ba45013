// A person's colour change, played headless in the settings app, reaching the next keyboard that
// a host app builds on the same device.
#include <gtest/gtest.h>

#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

// Each test plays taps in the settings app on a fresh device, then builds a keyboard from that
// device and checks the colours in its JSON description. The device folder is all that links the
// two steps, so the script must save and turn the colour on before the keyboard is built.
void playScript(const TestDevice& device, const std::string& script) {
    std::string output;
    ASSERT_EQ(device.playScript(script, &output), 0) << output;
}

// A keyboard that could not be built comes back as an empty Json.
Json buildKeyboard(const TestDevice& device) {
    return buildOneKeyboard(device.dataModel(), device.root()).value_or(Json{});
}

TEST(ColourEndToEnd, AGreenSavedAndTurnedOnPaintsTheNextKeyboard) {
    TestDevice device(32);
    playScript(device,
               "tap \"green\"\n"
               "tap \"Save\"\n"
               "expect-alert \"Save Success\"\n"
               "tap \"OK\"\n"
               "tap \"TurnOn\"\n"
               "expect-title \"TurnOff\"\n");
    const Json keyboard = buildKeyboard(device);
    // Red, green, blue and alpha, each from 0 to 1.
    const std::vector<double> green = {0, 1, 0, 1};
    EXPECT_EQ(keyboard["backdrop"]["backgroundColor"].numbers(), green);
    // Asserted, because the second subview is read next.
    ASSERT_EQ(keyboard["backdrop"]["subviews"].array().size(), 2u);
    EXPECT_EQ(keyboard["backdrop"]["subviews"][1]["backgroundColor"].numbers(), green);
    EXPECT_FALSE(keyboard["lightKeyboard"].boolean());
}

TEST(ColourEndToEnd, TheAlphaSliderReachesTheKeyboard) {
    TestDevice device(32);
    playScript(device,
               "tap \"blue\"\n"
               "slide \"alpha\" 0.5\n"
               "tap \"Save\"\n"
               "tap \"OK\"\n"
               "tap \"TurnOn\"\n");
    const Json keyboard = buildKeyboard(device);
    const std::vector<double> colour = keyboard["backdrop"]["backgroundColor"].numbers();
    ASSERT_EQ(colour.size(), 4u);
    EXPECT_EQ(colour[2], 1);
    // A slider position is not exact, so 0.48 to 0.52 passes.
    EXPECT_NEAR(colour[3], 0.5, 0.02);
}

}  // namespace
}  // namespace kt8::test
