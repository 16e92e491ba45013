// The colour screen against real settings files.
#include "app/QKDefaultColorViewController.h"
#include "app/platform/ColorPickerControl.h"
#include "platform/uikit/UIScreen.h"
#include "tests/app/AppFixture.h"

namespace kt8::test {
namespace {

// Drives the colour tab of the settings app and checks what a user could notice: the selected
// colour, the toggle title, the alert and the contents of the settings file. A test that needs a
// file writes it before launch(), then taps the tab's two bar buttons, one saving the colour and
// the other flipping the mode. Colour and mode are separate keys of the same file, so each action
// is also checked for leaving the other's keys alone. An alert is dismissed before the next tap.
const std::string kHeader = "<plist version=\"1.0\"><dict>";
const std::string kFooter = "</dict></plist>";

class ColorScreen : public SettingsApp {
protected:
    // Looked up afresh on each call, so it still gives the right controller after relaunch().
    QKDefaultColorViewController* colorScreen() const { return static_cast<QKDefaultColorViewController*>(screen(0)); }
    ColorPickerControl* picker() const {
        // The picker must stay the first subview of the screen's view, because static_cast does
        // not check the type.
        return static_cast<ColorPickerControl*>(colorScreen()->view()->subviews().front().get());
    }
    std::string toggleTitle() const { return colorScreen()->navigationItem()->leftBarButtonItem()->title()->string(); }
    std::vector<CGFloat> selected() const {
        CGFloat r, g, b, a;
        colorScreen()->selectedColor()->getRed(&r, &g, &b, &a);
        // Compared exactly with the expected vectors, so these use values a float holds without
        // rounding, such as 0.25 and 0.5.
        return {r, g, b, a};
    }
    // The placeholder turns a missing alert into a readable mismatch instead of a null
    // dereference.
    std::string alertTitle() const { return shownAlert() ? shownAlert()->title()->string() : "(none)"; }
    // Hue is a fraction of the colour circle: 2/6 is 120 degrees, which at full saturation and
    // brightness gives red 0, green 1, blue 0, with alpha 1.
    void pickGreen() { picker()->pickHSB({2.0f / 6, 1, 1, 1}); }
};

TEST_F(ColorScreen, FirstStartWithoutAFile) {
    launch();
    EXPECT_EQ(selected(), (std::vector<CGFloat>{1, 1, 1, 1}));
    EXPECT_EQ(toggleTitle(), "TurnOn");
    EXPECT_EQ(picker()->color(), colorScreen()->selectedColor());
    EXPECT_EQ(picker()->oldColor(), colorScreen()->selectedColor());
    // Launching only reads; the file first appears on a save or a toggle.
    EXPECT_FALSE(settingsExist());
}

TEST_F(ColorScreen, ASwatchThenSaveCreatesTheFileWithTheFourComponents) {
    launch();
    pickGreen();
    // The second argument picks the button: false is save, true is the toggle on the left.
    tapBarButton(0, false);
    EXPECT_EQ(alertTitle(), "Save Success");
    EXPECT_EQ(shownAlert()->message()->string(),
              "You can press 【turn on】button and reopen you application to see the new keyboard now!");
    dismissAlert();
    // No open key yet, since saving a colour does not turn the mode on.
    EXPECT_EQ(settingsAsPlistlibSees(), "a=1.0;b=0.0;g=1.0;r=0.0;");

    tapBarButton(0, true);
    EXPECT_EQ(toggleTitle(), "TurnOff");
    EXPECT_EQ(settingsAsPlistlibSees(), "a=1.0;b=0.0;g=1.0;open='1';r=0.0;");

    // After a restart the title and colour can only come from the file.
    relaunch();
    EXPECT_EQ(toggleTitle(), "TurnOff");
    EXPECT_EQ(selected(), (std::vector<CGFloat>{0, 1, 0, 1}));
    tapBarButton(0, true);
    EXPECT_EQ(toggleTitle(), "TurnOn");
    // Turning off removes the key instead of storing 0, which matters because a stored "0" would
    // still read as on.
    EXPECT_EQ(settingsAsPlistlibSees(), "a=1.0;b=0.0;g=1.0;r=0.0;");
}

TEST_F(ColorScreen, SavingAndTogglingKeepEveryOtherKey) {
    writeSettings(kHeader +
                  "<key>open</key><string>1</string><key>image_open</key><string>1</string>"
                  "<key>extra</key><array><integer>7</integer></array>" +
                  kFooter);
    launch();
    pickGreen();
    tapBarButton(0, false);
    dismissAlert();
    // The save merges its four components into the dictionary it finds, so even the array under a
    // key foreign to this screen survives.
    EXPECT_EQ(settingsAsPlistlibSees(), "a=1.0;b=0.0;extra=[7];g=1.0;image_open='1';open='1';r=0.0;");
    // The file started with open set, so this first toggle turns the mode off and takes away that
    // key alone.
    tapBarButton(0, true);
    EXPECT_EQ(settingsAsPlistlibSees(), "a=1.0;b=0.0;extra=[7];g=1.0;image_open='1';r=0.0;");
}

TEST_F(ColorScreen, WhatTheScreenReadsFromTheFile) {
    struct Case {
        std::string name, body;
        std::vector<CGFloat> colour;
        std::string toggle;
    };
    // Once the file holds a dictionary, a missing component reads as 0, alpha included, so the
    // first case gives clear black and not the white of a missing file. The toggle looks at
    // whether open is present, not at its value.
    const std::vector<Case> cases = {
        {"open but no colour keys", "<key>open</key><string>1</string>", {0, 0, 0, 0}, "TurnOff"},
        {"open holding 0",
         "<key>open</key><string>0</string><key>r</key><real>0.25</real><key>a</key><real>1</real>",
         {0.25, 0, 0, 1},
         "TurnOff"},
        {"colour without mode", "<key>g</key><real>0.5</real><key>a</key><real>0.5</real>", {0, 0.5, 0, 0.5}, "TurnOn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(kHeader + c.body + kFooter);
        launch();
        EXPECT_EQ(selected(), c.colour);
        EXPECT_EQ(toggleTitle(), c.toggle);
        // Clears the running app and its file so the next case launches from its own settings.
        startOverOnAFreshDevice();
    }
}

TEST_F(ColorScreen, ADamagedFileReadsAsWhiteAndIsNeverReplaced) {
    // Cut off inside the dictionary, so it cannot be parsed.
    const std::string damaged = "<plist><dict><key>open</key>";
    writeSettings(damaged);
    launch();
    EXPECT_EQ(selected(), (std::vector<CGFloat>{1, 1, 1, 1}));
    EXPECT_EQ(toggleTitle(), "TurnOn");
    pickGreen();
    tapBarButton(0, false);
    EXPECT_EQ(alertTitle(), "Save Failed");
    // Without this, the next title check could be met by the save's alert and not the toggle's
    // own.
    dismissAlert();
    tapBarButton(0, true);
    EXPECT_EQ(alertTitle(), "Save Failed");
    EXPECT_EQ(toggleTitle(), "TurnOn") << "nothing was stored, so the title stays";
    // Both actions stop when the existing file cannot be read, instead of writing a new dictionary
    // over it.
    EXPECT_EQ(readSettings(), damaged);
}

TEST_F(ColorScreen, SavingTheGreyWhiteStoresItAsRGB) {
    launch();
    tapBarButton(0, false);  // white, as the screen starts without a file
    EXPECT_EQ(alertTitle(), "Save Success");
    EXPECT_EQ(settingsAsPlistlibSees(), "a=1.0;b=1.0;g=1.0;r=1.0;");
}

TEST_F(ColorScreen, TurningOnWithoutAFileCreatesItWithTheModeOnly) {
    launch();
    tapBarButton(0, true);
    EXPECT_EQ(toggleTitle(), "TurnOff");
    // With no colour keys beside it, such a file reads back as (0, 0, 0, 0), as the first case of
    // WhatTheScreenReadsFromTheFile shows.
    EXPECT_EQ(settingsAsPlistlibSees(), "open='1';");
}

TEST_F(ColorScreen, AFailedWriteSaysSoAndChangesNothing) {
    launch();
    // Without its folder the settings file cannot be written at all.
    std::filesystem::remove_all(hostPath("/var/mobile/Library/Preferences"));
    pickGreen();
    tapBarButton(0, false);
    EXPECT_EQ(alertTitle(), "Save Failed");
    EXPECT_NE(shownAlert()->message()->string().find("com.duskfox.ktint8.plist"), std::string::npos);
    dismissAlert();
    tapBarButton(0, true);
    EXPECT_EQ(alertTitle(), "Save Failed");
    EXPECT_EQ(toggleTitle(), "TurnOn") << "nothing was stored, so the title stays";
    EXPECT_FALSE(settingsExist());
}

TEST_F(ColorScreen, APadStartsItsViewAt320By460) {
    ScreenTraits pad;
    pad.size = CGSizeMake(768, 1024);
    pad.idiom = UIUserInterfaceIdiomPad;
    configureScreen(pad);
    Ref<QKDefaultColorViewController> controller =
        adopt(QKDefaultColorViewController::alloc()->initWithNibName(nil, nil));
    // Called directly, with no tab bar or window around the controller, so the frame checked is
    // the one loadView itself gives.
    controller->loadView();
    EXPECT_EQ(controller->view()->frame(), CGRectMake(0, 0, 320, 460));
    EXPECT_EQ(controller->view()->subviews().front()->frame(), CGRectMake(0, 0, 320, 460));
    EXPECT_EQ(controller->view()->subviews().front()->autoresizingMask(),
              UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    EXPECT_EQ(controller->contentSizeForViewInPopover(), CGSizeMake(320, 416));
}

}  // namespace
}  // namespace kt8::test
