// The app's window and tabs after launch.
#include "app/IMageSelecetViewController.h"
#include "app/QKDefaultColorViewController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBarController.h"
#include "tests/app/AppFixture.h"

namespace kt8::test {
namespace {

// The same checks run with no launch options and with a URL among them, each time on an app that
// `launch` makes by class name.
TEST_F(SettingsApp, TheDelegateIsMadeByNameAndAnyLaunchOptionsBuildTheSameTree) {
    NSMutableDictionary* fromURL = NSMutableDictionary::dictionary();
    fromURL->setObject("keytint8://open"_ns, "UIApplicationLaunchOptionsURLKey"_ns);
    // The casts give both entries one type; a bare nullptr beside a mutable dictionary would leave
    // the list's type undeducible.
    for (NSDictionary* options : {static_cast<NSDictionary*>(nullptr), static_cast<NSDictionary*>(fromURL)}) {
        launch(options);
        UIWindow* window = delegate_->window();
        EXPECT_EQ(window->frame(), UIScreen::mainScreen()->bounds());
        EXPECT_EQ(window->rootViewController(), tabs());
        EXPECT_TRUE(window->isKeyWindow());
        ASSERT_EQ(tabs()->viewControllers().size(), 2u);
        EXPECT_EQ(tabs()->selectedIndex(), 0u) << "the colour tab is shown at launch";
        EXPECT_TRUE(dynamic_cast<QKDefaultColorViewController*>(screen(0)));
        EXPECT_TRUE(dynamic_cast<IMageSelecetViewController*>(screen(1)));
        EXPECT_EQ(screen(0)->tabBarItem()->title()->string(), "Use Color");
        EXPECT_EQ(screen(1)->tabBarItem()->title()->string(), "Use Image");
        EXPECT_TRUE(screen(0)->tabBarItem()->image() && screen(0)->tabBarItem()->selectedImage());
        EXPECT_TRUE(screen(1)->tabBarItem()->image() && screen(1)->tabBarItem()->selectedImage());

        auto* colorTab = static_cast<UINavigationController*>(tabs()->viewControllers()[0].get());
        auto* imageTab = static_cast<UINavigationController*>(tabs()->viewControllers()[1].get());
        EXPECT_FALSE(colorTab->navigationBar()->isTranslucent());
        EXPECT_TRUE(imageTab->navigationBar()->isTranslucent());
        // Only the loaded flag is asked for, because asking a controller for its view would load
        // it.
        EXPECT_TRUE(screen(0)->isViewLoaded());
        EXPECT_FALSE(screen(1)->isViewLoaded()) << "the image screen is built when its tab is first opened";
        EXPECT_EQ(imageTab->title()->string(), "Use Image");
        EXPECT_EQ(colorTab->title()->string(), "Use Color");
        EXPECT_EQ(screen(0)->navigationItem()->title()->string(), "Keytint 8");
        EXPECT_EQ(screen(1)->navigationItem()->title()->string(), "Keytint 8");
        // Quits the app and replaces the device, so nothing the first round stored can shape the
        // second. After the last round `TearDown` quits once more, which does no harm.
        startOverOnAFreshDevice();
    }
}

// The file is changed to say the colour mode is on while the app runs; the button must still offer
// "TurnOn", as it would from the state read at launch.
TEST_F(SettingsApp, LeavingAndComingBackDoesNotRereadTheSettings) {
    launch();
    writeSettings("<plist version=\"1.0\"><dict><key>open</key><string>1</string></dict></plist>");
    UIApplication* app = UIApplication::sharedApplication();
    // `launch` calls the delegate directly and does not register it, so it is set here for the
    // application's background and foreground calls to reach it.
    app->setDelegate(delegate_.get());
    app->enterBackground();
    app->enterForeground();
    EXPECT_EQ(screen(0)->navigationItem()->leftBarButtonItem()->title()->string(), "TurnOn");
    // `quit` does not clear the shared application's delegate, so the test does, before the
    // fixture lets go of the object.
    app->setDelegate(nullptr);
}

}  // namespace
}  // namespace kt8::test
