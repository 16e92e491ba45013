// The hook library in a host app, for both data models: what each keyboard backdrop gets for the
// settings files on the device.
#include <gtest/gtest.h>

#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

// The values are four different quarters, so a swapped channel would show and exact comparison of
// doubles is sound. The keys stand in alphabetical order, while the tests expect red, green, blue,
// alpha: {0.25, 0.5, 0.75, 1}.
const std::string kColourOn =
    "<key>a</key><real>1</real><key>b</key><real>0.75</real><key>g</key><real>0.5</real>"
    "<key>open</key><string>1</string><key>r</key><real>0.25</real>";
// Like kColourOn a fragment without its dictionary, so the two can be joined into one body for
// writeSettings with both modes on.
const std::string kImageOn = "<key>image_open</key><string>1</string>";

// The parameter is the data model, 32 or 64. It picks the device, the host and the library build
// together, since a library of the other model would not be loaded.
class HookLibrary : public ::testing::TestWithParam<int> {
protected:
    // A failed build is reported with the device's log, where the loader and the runtime write
    // their reasons. The check cannot be an ASSERT in a function that returns a value, so an empty
    // Json goes back and the caller's own checks run on it.
    Json buildOnce(const std::vector<std::string>& extra = {}) {
        auto json = buildOneKeyboard(GetParam(), device.root(), extra);
        EXPECT_TRUE(json) << device.readFile("/var/log/syslog");
        return json.value_or(Json{});
    }

    TestDevice device{GetParam()};
};

// The picture of a keyboard the library left alone: no colour, the platform's single child, the
// flag at 0 and a light keyboard. The ASSERT inside leaves only this helper; the calling test goes
// on.
void expectUntouched(const Json& keyboard) {
    const Json& backdrop = keyboard["backdrop"];
    EXPECT_TRUE(backdrop["backgroundColor"].isNull());
    ASSERT_EQ(backdrop["subviews"].array().size(), 1u);
    EXPECT_EQ(keyboard["GlobalisSwitch"].number(), 0);
    EXPECT_TRUE(keyboard["lightKeyboard"].boolean());
}

// Colour mode shows in three places that must agree: the backdrop's own background, an added view
// of the same colour, and the flag, which goes with a dark keyboard.
TEST_P(HookLibrary, ColourModePaintsTheBackdropAndLaysOneColourViewAboveItsChildren) {
    device.writeSettings(kColourOn);
    const Json keyboard = buildOnce();
    const Json& backdrop = keyboard["backdrop"];
    const std::vector<double> colour = {0.25, 0.5, 0.75, 1};
    EXPECT_EQ(backdrop["backgroundColor"].numbers(), colour);
    ASSERT_EQ(backdrop["subviews"].array().size(), 2u);
    // 18 is flexible width (2) plus flexible height (16), the mark by which the platform's child
    // is told from the added view, whose mask is 0.
    EXPECT_EQ(backdrop["subviews"][0]["autoresizingMask"].number(), 18)
        << "the platform's own child stays at the bottom";
    const Json& colourView = backdrop["subviews"][1];
    EXPECT_EQ(colourView["class"].string(), "UIView");
    // The colour view has a fixed size and does not follow the backdrop, which is 320 by 216 by
    // default. With a mask of 0 it keeps 1024 by 1024 when its parent is resized.
    EXPECT_EQ(colourView["frame"].numbers(), (std::vector<double>{0, 0, 1024, 1024}));
    EXPECT_EQ(colourView["backgroundColor"].numbers(), colour);
    EXPECT_EQ(colourView["autoresizingMask"].number(), 0);
    EXPECT_FALSE(keyboard["lightKeyboard"].boolean());
    EXPECT_EQ(keyboard["GlobalisSwitch"].number(), 1);
}

TEST_P(HookLibrary, ImageModeAddsTheBackgroundImageViewAtTheInitialisersFrame) {
    device.writeSettings(kImageOn);
    // Unequal sides, so that a width and height read in the wrong order would fail below.
    device.writePNG(kPicturePath, 64, 43);
    struct Case {
        std::vector<std::string> args;
        std::vector<double> frame;
    };
    // The second frame has an origin other than zero, which tells the initialiser's frame from the
    // backdrop's bounds: the view must be at {10, 20, 300, 196}, not at {0, 0, 300, 196}.
    for (const Case& c :
         {Case{{}, {0, 0, 320, 216}}, Case{{"--backdrop-frame", "10,20,300,196"}, {10, 20, 300, 196}}}) {
        const Json keyboard = buildOnce(c.args);
        const Json& backdrop = keyboard["backdrop"];
        EXPECT_TRUE(backdrop["backgroundColor"].isNull());
        ASSERT_EQ(backdrop["subviews"].array().size(), 2u);
        const Json& imageView = backdrop["subviews"][1];
        EXPECT_EQ(imageView["class"].string(), "UIImageView");
        EXPECT_EQ(imageView["frame"].numbers(), c.frame);
        // 54 is 2 + 4 + 16 + 32: flexible width, right margin, height and bottom margin.
        EXPECT_EQ(imageView["autoresizingMask"].number(), 54);
        EXPECT_EQ(imageView["image"]["width"].number(), 64);
        EXPECT_EQ(imageView["image"]["height"].number(), 43);
        // A picture alone neither darkens the keyboard nor sets the flag; both belong to colour
        // mode.
        EXPECT_TRUE(keyboard["lightKeyboard"].boolean());
        EXPECT_EQ(keyboard["GlobalisSwitch"].number(), 0);
    }
}

// The file is there but cannot be decoded. The view is added all the same, with no image in it, so
// the count of subviews does not tell whether a picture was read.
TEST_P(HookLibrary, ImageModeWithoutAPictureAddsAnEmptyImageView) {
    device.writeSettings(kImageOn);
    device.writeFile(kPicturePath, "not a picture");
    const Json keyboard = buildOnce();
    const Json& backdrop = keyboard["backdrop"];
    ASSERT_EQ(backdrop["subviews"].array().size(), 2u);
    EXPECT_TRUE(backdrop["subviews"][1]["image"].isNull());
    EXPECT_EQ(backdrop["subviews"][1]["autoresizingMask"].number(), 54);
}

TEST_P(HookLibrary, BothModesLayTheColourViewFirstAndThePictureAboveIt) {
    device.writeSettings(kColourOn + kImageOn);
    device.writePNG(kPicturePath, 8, 8);
    const Json keyboard = buildOnce();
    const Json& subviews = keyboard["backdrop"]["subviews"];
    // Three children from back to front: the platform's own, the colour view, the picture. In the
    // other order the colour view would lie over the picture.
    ASSERT_EQ(subviews.array().size(), 3u);
    EXPECT_EQ(subviews[1]["frame"].numbers(), (std::vector<double>{0, 0, 1024, 1024}));
    EXPECT_EQ(subviews[2]["class"].string(), "UIImageView");
}

TEST_P(HookLibrary, SettingsThatLeaveTheBackdropAsThePlatformMadeIt) {
    // Each pair is a name and the whole contents of the file; empty contents mean no file. The
    // last two cases show that colour mode needs both keys: open without r is off, and so is r
    // without open.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no settings file", ""},
        {"damaged file", "this is not a property list"},
        {"truncated file", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>open</key><string>1</str"},
        {"root is an array", "<plist version=\"1.0\"><array><string>open</string></array></plist>"},
        {"open without r",
         "<plist version=\"1.0\"><dict><key>open</key><string>1</string><key>g</key><real>1</real></dict></plist>"},
        {"colour saved, mode off", "<plist version=\"1.0\"><dict><key>r</key><real>1</real></dict></plist>"},
    };
    for (const auto& [name, contents] : cases) {
        SCOPED_TRACE(name);
        // Clears what the case before left, or the case without a file would read old settings.
        // Removing a file that is not there is no error.
        std::filesystem::remove(device.hostPath(kSettingsPath));
        if (!contents.empty()) device.writeFile(kSettingsPath, contents);
        expectUntouched(buildOnce());
    }
}

TEST_P(HookLibrary, ColourModeReadsAnyFormAndAnyValueTheReaderAccepts) {
    struct Case {
        std::string name;
        std::string settings;  // a whole file
        std::vector<double> colour;
    };
    const std::string header = "<plist version=\"1.0\"><dict>";
    // What counts for open is that the key is there, so even "0" turns the mode on. A component
    // that is missing or of a type without a number reads as 0, so no alpha gives {0.5, 0.5, 0,
    // 0}. Text is read as a leading number: " 0.25px" gives 0.25, with the space skipped and the
    // rest ignored.
    const std::vector<Case> cases = {
        {"open holding 0",
         header +
             "<key>open</key><string>0</string><key>r</key><real>1</real><key>a</key><real>1</real></dict></plist>",
         {1, 0, 0, 1}},
        {"open as a number",
         header +
             "<key>open</key><integer>7</integer><key>r</key><integer>1</integer><key>a</key><true/></dict></plist>",
         {1, 0, 0, 1}},
        {"no alpha",
         header +
             "<key>open</key><string>1</string><key>r</key><real>0.5</real><key>g</key><real>0.5</real></dict></plist>",
         {0.5, 0.5, 0, 0}},
        {"r of a wrong type",
         header + "<key>open</key><string>1</string><key>r</key><data>AAE=</data><key>g</"
                  "key><date>2020-01-01T00:00:00Z</date><key>b</key><array/><key>a</key><real>1</real></dict></plist>",
         {0, 0, 0, 1}},
        {"colour as text",
         header + "<key>open</key><string>1</string><key>r</key><string> "
                  "0.25px</string><key>a</key><string>1</string></dict></plist>",
         {0.25, 0, 0, 1}},
        {"OpenStep form", "{ open = 1; r = 0.5; b = 1; a = 1; }", {0.5, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.writeFile(kSettingsPath, c.settings);
        const Json keyboard = buildOnce();
        EXPECT_EQ(keyboard["backdrop"]["backgroundColor"].numbers(), c.colour);
        EXPECT_EQ(keyboard["GlobalisSwitch"].number(), 1);
    }
}

TEST_P(HookLibrary, ReadsABinarySettingsFile) {
    // Python writes the file, so the reader is tested against an encoder that is not its own. The
    // path goes in as an argument, which spares quoting it inside the Python source.
    std::string output;
    ASSERT_EQ(runProgram({"python3", "-c",
                          "import plistlib,sys; open(sys.argv[1],'wb').write(plistlib.dumps("
                          "{'open':'1','r':0.5,'g':0.25,'b':1.0,'a':1.0,'image_open':'1'}, fmt=plistlib.FMT_BINARY))",
                          device.hostPath(kSettingsPath).string()},
                         &output),
              0)
        << output;
    const Json keyboard = buildOnce();
    const Json& backdrop = keyboard["backdrop"];
    EXPECT_EQ(backdrop["backgroundColor"].numbers(), (std::vector<double>{0.5, 0.25, 1, 1}));
    // Both switches are in the file, so the platform's child, the colour view and the picture view
    // are all expected, though no picture was written here.
    EXPECT_EQ(backdrop["subviews"].array().size(), 3u);
}

TEST_P(HookLibrary, TheFlagOutlivesColourModeInTheSameProcess) {
    device.writeSettings(kColourOn);
    // Both keyboards must come from one process, because the flag lives in the library's memory;
    // two processes would each start with it at 0.
    HostProcess host(GetParam(), device.root());
    auto first = host.build();
    ASSERT_TRUE(first);
    EXPECT_FALSE((*first)["lightKeyboard"].boolean());

    // This leaves r but drops open, so colour mode is off for the second keyboard. That its
    // backdrop is unpainted shows the settings were read again, while the flag still holds the 1
    // set by the first.
    device.writeSettings("<key>r</key><real>0.25</real>");
    auto second = host.build();
    ASSERT_TRUE(second);
    EXPECT_TRUE((*second)["backdrop"]["backgroundColor"].isNull()) << "new backdrops are left unpainted";
    EXPECT_EQ((*second)["backdrop"]["subviews"].array().size(), 1u);
    EXPECT_FALSE((*second)["lightKeyboard"].boolean()) << "but the keyboard stays dark for the process's life";
    EXPECT_EQ((*second)["GlobalisSwitch"].number(), 1);
    EXPECT_EQ(host.quit(), 0);
}

// With the ordinary size both calls would answer the same, so the first half cannot tell them
// apart. The counting library makes them differ: the log has {101, 10} from the first call and the
// caller gets {102, 20} from the second.
TEST_P(HookLibrary, TheSizeQueryAnswersTheSecondCallAndLogsTheFirst) {
    const Json plain = buildOnce();
    EXPECT_EQ(plain["log"].array().size(), 1u);
    EXPECT_EQ(plain["log"][0].string(), "updateFrame=======rect:{320, 216}");

    // The leading 0 sorts the name before Keytint8.dylib, as with the other helper libraries below
    // that must be in place before the hooks.
    device.installLibrary("CountingSize", "0CountingSize.dylib");
    const Json counted = buildOnce();
    ASSERT_EQ(counted["log"].array().size(), 1u);
    EXPECT_EQ(counted["log"][0].string(), "updateFrame=======rect:{101, 10}");
    EXPECT_EQ(counted["keyboardSize"].numbers(), (std::vector<double>{102, 20}));
}

TEST_P(HookLibrary, LandscapeSizeIsLogged) {
    HostProcess host(GetParam(), device.root());
    auto keyboard = host.build("landscape");
    ASSERT_TRUE(keyboard);
    // The default orientation logs {320, 216}; only the argument to build differs here.
    EXPECT_EQ((*keyboard)["log"][0].string(), "updateFrame=======rect:{568, 162}");
    EXPECT_EQ((*keyboard)["orientation"].number(), 3);
}

TEST_P(HookLibrary, AnIsSwitchTheClassAlreadyHasIsKeptAndCalled) {
    device.installLibrary("OwnIsSwitch", "0OwnIsSwitch.dylib");
    const Json keyboard = buildOnce();  // no settings file: only the class's own method says yes
    const Json& backdrop = keyboard["backdrop"];
    // With no settings every component reads 0. A clear colour is still a colour, so this differs
    // from the null background of an untouched backdrop.
    EXPECT_EQ(backdrop["backgroundColor"].numbers(), (std::vector<double>{0, 0, 0, 0}));
    ASSERT_EQ(backdrop["subviews"].array().size(), 2u);
    EXPECT_EQ(keyboard["GlobalisSwitch"].number(), 0) << "the library's own test, which sets the flag, never ran";
    EXPECT_TRUE(keyboard["lightKeyboard"].boolean());
}

// Colour settings are on, so a painted backdrop would mean that the library's own test had run in
// place of the class's method.
TEST_P(HookLibrary, AnIsSwitchOfAnotherTypeAnswersZeroAndIsLoggedWhileTheAppGoesOn) {
    device.installLibrary("IntIsSwitch", "0IntIsSwitch.dylib");
    device.writeSettings(kColourOn);
    HostProcess host(GetParam(), device.root());
    const auto keyboard = host.build();
    ASSERT_TRUE(keyboard) << device.readFile("/var/log/syslog");
    expectUntouched(*keyboard);  // the send typed for a BOOL answered zero; no colour
    EXPECT_EQ(host.quit(), 0);

    // BOOL is a signed char, encoded c, on the 32-bit model and a real boolean, encoded B, on the
    // 64-bit one. The method returns an int, i, so it fits neither.
    const std::string boolean = GetParam() == 32 ? "c@:" : "B@:";
    const std::string line =
        "-[UIKBInputBackdropView isSwitch] is \"i@:\" but was sent as \"" + boolean + "\": the method was not run";
    const std::string log = device.readFile("/var/log/syslog");
    std::size_t lines = 0;
    // Counts every occurrence, stepping one character past each match, so that a line logged twice
    // fails as surely as one not logged.
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << log;
}

// Both modes are on, so colour and picture alike meet a backdrop that is nil. The flag is set by
// the mode test and not by the painting, so it is 1 and the keyboard dark even with nothing to
// paint.
TEST_P(HookLibrary, ASavedInitialiserThatGivesNothingLeavesNoBackdrop) {
    device.installLibrary("NilInitialiser", "0NilInitialiser.dylib");
    device.writeSettings(kColourOn + kImageOn);
    const Json keyboard = buildOnce();
    EXPECT_TRUE(keyboard["backdrop"].isNull());
    EXPECT_EQ(keyboard["GlobalisSwitch"].number(), 1) << "the mode tests still ran";
    EXPECT_FALSE(keyboard["lightKeyboard"].boolean());
}

// Takes the three classes away one at a time. Each loses only its own effect: without the render
// config the backdrop is painted but the keyboard stays light, without the backdrop view the size
// is still logged, and without the keyboard class only the log line goes.
TEST_P(HookLibrary, AMissingClassInstallsNothingAndNothingCrashes) {
    device.writeSettings(kColourOn);
    const Json noConfig = buildOnce({"--without-class", "UIKBRenderConfig"});
    EXPECT_EQ(noConfig["backdrop"]["subviews"].array().size(), 2u);
    EXPECT_TRUE(noConfig["lightKeyboard"].boolean());

    const Json noBackdrop = buildOnce({"--without-class", "UIKBInputBackdropView"});
    EXPECT_TRUE(noBackdrop["backdrop"].isNull());
    EXPECT_EQ(noBackdrop["log"].array().size(), 1u);

    const Json noKeyboard = buildOnce({"--without-class", "UIKeyboard"});
    EXPECT_EQ(noKeyboard["log"].array().size(), 0u);
    EXPECT_EQ(noKeyboard["backdrop"]["backgroundColor"].numbers(), (std::vector<double>{0.25, 0.5, 0.75, 1}));
}

TEST_P(HookLibrary, ALibraryThatFailsToLoadIsLoggedAndSkipped) {
    // Sorts ahead of Keytint8.dylib, so a loader that gave up at the first failure would leave the
    // flag unset.
    device.writeFile("/Library/MobileSubstrate/DynamicLibraries/00Broken.dylib", "not a library");
    device.writeSettings(kColourOn);
    const Json keyboard = buildOnce();
    EXPECT_EQ(keyboard["GlobalisSwitch"].number(), 1);
    EXPECT_NE(device.readFile("/var/log/syslog").find("could not load 00Broken.dylib"), std::string::npos);
}

// The build of this data model, as it goes into the universal library that devices install.
TEST_P(HookLibrary, ExportsOnlyTheFlag) {
    std::string symbols;
    ASSERT_EQ(runProgram({"nm", "-D", "--defined-only", "--format=just-symbols",
                          std::string(KT8_LIB_DIR) + "/arch" + std::to_string(GetParam()) + "/Keytint8.dylib"},
                         &symbols),
              0);
    // The whole output is compared, so any further exported name adds a line and fails. Such a
    // name could clash with one in the app or in another library of the same process.
    EXPECT_EQ(symbols, "GlobalisSwitch\n");
}

// Ends the test names in arch32 or arch64 in place of an index, so a failure names its data model.
INSTANTIATE_TEST_SUITE_P(DataModels, HookLibrary, ::testing::Values(32, 64),
                         [](const auto& param) { return "arch" + std::to_string(param.param); });

}  // namespace
}  // namespace kt8::test
