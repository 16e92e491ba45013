// The image screen: picking a photo, saving the framed part, and image mode, against real files.
#include <filesystem>
#include <fstream>

#include "app/IMageSelecetViewController.h"
#include "platform/graphics/png_codec.h"
#include "platform/uikit/UIScrollView.h"
#include "tests/app/AppFixture.h"

namespace kt8::test {
namespace {

// Exercises the image tab from picking an album photo to the cropped PNG on disk, along with the
// stored image mode. SetUp leaves the app running on this tab with no settings file, so a test
// that wants the screen to start from a file writes it and relaunches. Presenting and dismissing
// the picker finish only when the application's pending work runs, which is why the helpers call
// runPendingWork() before looking at the result. Photos carry their position or identity in their
// colours or width, so a test can tell exactly what was picked or saved.
class ImageScreen : public SettingsApp {
protected:
    void SetUp() override {
        // The base fixture is set up first, since launch() builds on it.
        SettingsApp::SetUp();
        launch();
        openImageTab();
    }
    void openImageTab() {
        tabs()->setSelectedIndex(1);
        UIApplication::sharedApplication()->runPendingWork();
    }
    IMageSelecetViewController* imageScreen() const { return static_cast<IMageSelecetViewController*>(screen(1)); }
    // Like the save button below, fetched from the current controller on each call, so it holds
    // after a relaunch.
    UIBarButtonItem* toggle() const { return imageScreen()->navigationItem()->leftBarButtonItem(); }
    UIBarButtonItem* save() const { return imageScreen()->navigationItem()->rightBarButtonItem(); }
    std::string alertTitle() const { return shownAlert() ? shownAlert()->title()->string() : "(none)"; }

    // A 200 by 100 photo in the album, written by the platform's own encoder.
    std::string albumPhoto() const {
        // Red is x and green is y, so a saved pixel names its own source; both sides stay below
        // 256 and nothing wraps.
        auto bitmap = gfx::Bitmap::create(200, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) bitmap->setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), 90, 255});
        const std::string devicePath = "/var/mobile/Media/DCIM/100APPLE/IMG_0001.PNG";
        writePhoto(devicePath, *bitmap);
        return devicePath;
    }
    void writePhoto(const std::string& devicePath, const gfx::Bitmap& bitmap) const {
        const auto png = gfx::encodePNG(bitmap);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anyone opens it.
        std::ofstream(hostPath(devicePath), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }

    void pick(const std::string& devicePath) {
        imageScreen()->initImagePicker();
        UIApplication::sharedApplication()->runPendingWork();
        // The picker must be up before a photo can be chosen. A failure here leaves pick() only,
        // and the calling test goes on.
        ASSERT_EQ(imageScreen()->presentedViewController(), imageScreen()->picker_library_());
        imageScreen()->picker_library_()->pickPhotoAt(devicePath);
        UIApplication::sharedApplication()->runPendingWork();
    }
};

TEST_F(ImageScreen, FirstOpeningWithoutAFile) {
    EXPECT_EQ(toggle()->title()->string(), "TurnOn");
    // Save stays disabled until a photo has been picked.
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_EQ(imageScreen()->imageCropperView()->frame(), CGRectMake(0, 130, 320, 270));
    EXPECT_EQ(imageScreen()->imageCropperView()->layer()->borderWidth(), 1.0f);
}

TEST_F(ImageScreen, AnyValueUnderTheKeyMeansOn) {
    writeSettings("<plist version=\"1.0\"><dict><key>image_open</key><string>0</string></dict></plist>");
    // SetUp already opened the screen without a file, so the app has to start again for the title
    // to come from this one.
    relaunch();
    openImageTab();
    EXPECT_EQ(toggle()->title()->string(), "TurnOff");
}

TEST_F(ImageScreen, TogglingStoresAndRemovesTheKeyKeepingTheRest) {
    writeSettings(
        "<plist version=\"1.0\"><dict><key>r</key><real>0.5</real><key>open</key><string>1</string></dict></plist>");
    // The file was written after the launch and there is no relaunch, so keeping r and open shows
    // that the toggle reads the file at the moment of the tap.
    tapBarButton(1, true);
    EXPECT_EQ(toggle()->title()->string(), "TurnOff");
    EXPECT_EQ(settingsAsPlistlibSees(), "image_open='1';open='1';r=0.5;");
    tapBarButton(1, true);
    EXPECT_EQ(toggle()->title()->string(), "TurnOn");
    EXPECT_EQ(settingsAsPlistlibSees(), "open='1';r=0.5;");
}

TEST_F(ImageScreen, TurningOnWithoutAFileCreatesItWithTheModeOnly) {
    tapBarButton(1, true);
    EXPECT_EQ(toggle()->title()->string(), "TurnOff");
    EXPECT_EQ(settingsAsPlistlibSees(), "image_open='1';");
}

TEST_F(ImageScreen, PickingEnablesSaveAndSavingWritesTheFramedPart) {
    pick(albumPhoto());
    EXPECT_EQ(imageScreen()->presentedViewController(), nullptr) << "the picker went away";
    EXPECT_TRUE(save()->isEnabled());
    ASSERT_TRUE(imageScreen()->imageCropperView()->image());
    tapBarButton(1, false);
    EXPECT_EQ(alertTitle(), "Save Success");
    auto saved = gfx::decodePNGFile(hostPath("/Library/Application Support/Ktint8/backImage/backimage.png"));
    ASSERT_TRUE(saved);
    // 320 by 270 points over a 200-wide photo fitted at 1.6 points a pixel: the crop is the whole
    // photo width and its full height (the frame is taller than the fitted photo).
    EXPECT_EQ(saved->width(), 200);
    EXPECT_EQ(saved->height(), 100);
    // The same coordinates give the same colour, so the crop starts at the photo's corner and is
    // copied at full resolution, not at the fitted screen size.
    EXPECT_EQ(saved->pixel(17, 33), (gfx::RGBA8{17, 33, 90, 255}));
    EXPECT_FALSE(settingsExist()) << "saving does not turn image mode on";
}

// One finger, as a person's: down, through the points, up at the last; then the loop runs.
void touchPath(const std::vector<CGPoint>& points) {
    UIApplication* app = UIApplication::sharedApplication();
    app->touch(0, UITouchPhaseBegan, points.front());
    // The first and last points are each sent twice, as a move as well as the down or up. A path
    // of one point therefore never changes place and counts as a tap. The list must not be empty.
    for (CGPoint p : points) app->touch(0, UITouchPhaseMoved, p);
    app->touch(0, UITouchPhaseEnded, points.back());
    app->runPendingWork();
}

CGPoint centreOnScreen(const UIView* view) {
    // Converting the bounds to window coordinates takes scrolling into account, so the answer
    // changes as the album moves and may lie out of sight.
    const CGRect frame = view->convertRect(view->bounds(), nullptr);
    return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
}

TEST_F(ImageScreen, TheAlbumPicksATappedPhotoAndScrollsToThoseBeyondTheFirstScreen) {
    // After the device's five sample photos, 25 more, each as many pixels wide as it is known by.
    for (int i = 0; i < 25; ++i) {
        // Widths run from 40 for IMG_1000 to 64 for IMG_1024, so the width of the picked image
        // tells which photo it was.
        auto bitmap = gfx::Bitmap::create(40 + i, 30);
        writePhoto("/var/mobile/Media/DCIM/100APPLE/IMG_" + std::to_string(1000 + i) + ".PNG", *bitmap);
    }
    const auto open = [this] {
        imageScreen()->initImagePicker();
        UIApplication::sharedApplication()->runPendingWork();
        // A root view of another kind gives null here, which the callers' assertions catch.
        return dynamic_cast<UIScrollView*>(imageScreen()->picker_library_()->viewControllers().front()->view());
    };
    const auto cell = [](UIView* album, const char* name) -> UIView* {
        // Cells are found by the file name in their accessibility label; views without a label are
        // skipped.
        for (const Ref<UIView>& view : album->subviews())
            if (view->accessibilityLabel() && view->accessibilityLabel()->string() == name) return view.get();
        return nullptr;
    };
    const auto pickedWidth = [this] {
        const UIImage* image = imageScreen()->imageCropperView()->image();
        // 0 stands for no photo, a width none of the test photos has.
        return image ? image->size().width : 0;
    };

    UIScrollView* album = open();
    ASSERT_TRUE(album);
    const CGRect shown = album->convertRect(album->bounds(), nullptr);
    UIView* near = cell(album, "IMG_1000.PNG");
    ASSERT_TRUE(near);
    // A touch outside the visible part would not land on this cell.
    ASSERT_TRUE(CGRectContainsPoint(shown, centreOnScreen(near)));
    touchPath({centreOnScreen(near)});
    EXPECT_EQ(imageScreen()->presentedViewController(), nullptr) << "a tap picks";
    EXPECT_EQ(pickedWidth(), 40);

    // The second opening must bring back the same view, as the visible rectangle measured above is
    // used again below.
    ASSERT_EQ(open(), album);
    UIView* far = cell(album, "IMG_1024.PNG");
    ASSERT_TRUE(far);
    EXPECT_GT(centreOnScreen(far).y, CGRectGetMaxY(shown)) << "the last photo starts out of sight";
    // Two drags from near the album's bottom to near its top: the finger starts on a photo each time.
    const CGPoint bottom = CGPointMake(CGRectGetMidX(shown), CGRectGetMaxY(shown) - 30);
    for (int i = 0; i < 2; ++i)
        touchPath({bottom, CGPointMake(bottom.x, bottom.y - 200), CGPointMake(bottom.x, shown.origin.y + 30)});
    // Both drags began on a photo, so a finger that travels must scroll and not pick on release.
    EXPECT_EQ(imageScreen()->presentedViewController(), imageScreen()->picker_library_()) << "a drag picks nothing";
    EXPECT_EQ(pickedWidth(), 40);
    // The content ends one gap below the last row, which now shows whole at the bottom.
    EXPECT_EQ(CGRectGetMaxY(far->convertRect(far->bounds(), nullptr)) + 2, CGRectGetMaxY(shown));
    // The centre is worked out again here because the drags have moved the cell into view.
    touchPath({centreOnScreen(far)});
    EXPECT_EQ(imageScreen()->presentedViewController(), nullptr);
    EXPECT_EQ(pickedWidth(), 64) << "the photo tapped is the one picked";
}

TEST_F(ImageScreen, CancellingChangesNothing) {
    imageScreen()->initImagePicker();
    UIApplication::sharedApplication()->runPendingWork();
    // Leaves the picker without a choice, so save has to stay as disabled as it was.
    imageScreen()->picker_library_()->cancel();
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_EQ(imageScreen()->presentedViewController(), nullptr);
    EXPECT_FALSE(save()->isEnabled());
}

TEST_F(ImageScreen, SavingWithoutThePictureFolderSaysSo) {
    pick(albumPhoto());
    // Removed after the pick and before the save, so only writing the picture can fail.
    std::filesystem::remove_all(hostPath("/Library/Application Support/Ktint8/backImage"));
    tapBarButton(1, false);
    EXPECT_EQ(alertTitle(), "Save Failed");
    // The message has to name the file that could not be written.
    EXPECT_NE(shownAlert()->message()->string().find("backimage.png"), std::string::npos);
}

}  // namespace
}  // namespace kt8::test
