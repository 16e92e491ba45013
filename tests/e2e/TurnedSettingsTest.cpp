// The settings app turned on its side on a whole device: the colour tab's picker fills what the
// bars leave and its wheel keeps a real size, while the image tab's crop frame keeps the fixed
// frame it was built with and follows no turn, on a phone running past the top of the tab bar.
#include <gtest/gtest.h>

#include <optional>

#include "tests/e2e/DeviceRun.h"
#include "tests/support/ViewDump.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

namespace fs = std::filesystem;

using Frame = std::vector<double>;

struct TurnedDevice {
    const char* name;
    const char* model;
    bool imageTabBuiltUpright;
    Frame picker;     // on the turned screen, in points
    Frame cropFrame;  // likewise
    double tabBarTop;
    friend void PrintTo(const TurnedDevice& device, std::ostream* out) { *out << device.name; }
};

class TurnedSettings : public ::testing::TestWithParam<TurnedDevice> {};

TEST_P(TurnedSettings, ThePickerFillsWhatTheBarsLeaveAndTheCropFrameKeepsItsFixedFrame) {
    const TurnedDevice& c = GetParam();
    const TestDevice device(64, c.model);
    const fs::path folder = device.root() / "screens";
    fs::create_directory(folder);
    std::string script = c.imageTabBuiltUpright ? "tap \"Use Image\"\ntap \"Use Color\"\n" : "";
    script += "turn landscape\ndump colour.json\ntap \"Use Image\"\ndump image.json\n";
    std::string output;
    ASSERT_EQ(runOnDevice(device, script, folder, &output), 0) << output;

    const auto colour = readDump(folder / "colour.json");
    ASSERT_TRUE(colour) << output;
    const Json* picker = findClass(*colour, "ColorPickerControl");
    const Json* wheel = findTitled(*colour, "hue and saturation");
    const Json* colourTabBar = findClass(*colour, "UITabBar");
    ASSERT_TRUE(picker && wheel && colourTabBar);
    EXPECT_EQ((*picker)["frame"].numbers(), c.picker);
    EXPECT_EQ((*colourTabBar)["frame"].numbers()[1], c.tabBarTop);
    const Frame w = (*wheel)["frame"].numbers();
    EXPECT_EQ(w[2], w[3]) << "the wheel is round";
    EXPECT_GE(w[1], c.picker[1]);
    EXPECT_LE(w[1] + w[3], c.tabBarTop) << "the wheel lies above the tab bar";
    EXPECT_GE(w[3], c.picker[3] / 2) << "the wheel keeps at least half the picker's height";

    const auto image = readDump(folder / "image.json");
    ASSERT_TRUE(image) << output;
    const Json* crop = findClass(*image, "ImageCropperView");
    ASSERT_TRUE(crop);
    EXPECT_EQ((*crop)["frame"].numbers(), c.cropFrame);
}

// The phone's bars leave 219 points between a 20-point status bar with a 32-point navigation bar
// and the 49-point tab bar; the pad's 44-point bar leaves 655. The crop frame is 270 points tall
// from 130 down, as wide as the screen's view was when it was built: on the turned phone it runs
// from the tab bar's top at 271 to 400, past the screen's foot at 320, and built upright it keeps
// its 320 points.
INSTANTIATE_TEST_SUITE_P(
    Devices, TurnedSettings,
    ::testing::Values(
        TurnedDevice{"PhoneImageTabFirstShownTurned", "phone", false, {0, 52, 568, 219}, {0, 130, 568, 270}, 271},
        TurnedDevice{"PhoneImageTabBuiltUpright", "phone", true, {0, 52, 568, 219}, {0, 130, 320, 270}, 271},
        TurnedDevice{"PadImageTabFirstShownTurned", "pad", false, {0, 64, 1024, 655}, {0, 130, 1024, 270}, 719}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kt8::test
