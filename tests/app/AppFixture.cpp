/*
 * Runs the settings app inside the test process, with a temporary folder standing for the device's
 * file system. Setting up makes only that folder, held in `root_`; a test calls `launch` itself,
 * which fills `delegate_`, and the helpers for tabs, screens and alerts work only after that. The
 * settings file helpers need just `root_`, so a test can write the file before or after launching.
 * Helpers that act on the app run its pending work before they return.
 */
#include "tests/app/AppFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/deviceimage/DeviceLayout.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/TargetAction.h"
#include "platform/uikit/UIScreen.h"

namespace kt8::test {

namespace fs = std::filesystem;

void SettingsApp::SetUp() { makeDeviceRoot(); }

void SettingsApp::TearDown() {
    // Quitting comes first, so that work still pending runs while the device's files exist.
    quit();
    removeDeviceRoot();
}

void SettingsApp::startOverOnAFreshDevice() {
    quit();
    removeDeviceRoot();
    makeDeviceRoot();
}

void SettingsApp::makeDeviceRoot() {
    std::string pattern = (fs::temp_directory_path() / "kt8-app-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so `pattern` holds the real path
    // afterwards.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    root_ = pattern;
    const auto created = createDevice(root_, DeviceInfo{DeviceModel::Phone, 32}, InstallSources{KT8_LIB_DIR});
    ASSERT_TRUE(created) << created.error();
    setDeviceRoot(root_);
    configureScreen(ScreenTraits{});
}

void SettingsApp::quit() {
    // `delegate_` is null when nothing was launched or the app has already quit; the rest then
    // runs harmlessly again.
    if (delegate_ && delegate_->window()) delegate_->window()->setRootViewController(nullptr);
    delegate_ = nullptr;
    UIApplication::sharedApplication()->setKeyWindow(nullptr);
    UIApplication::sharedApplication()->runPendingWork();
}

void SettingsApp::relaunch() {
    quit();
    launch();
}

void SettingsApp::removeDeviceRoot() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void SettingsApp::launch(NSDictionary* options) {
    delegate_ = adopt(static_cast<AppDelegate*>(class_createInstance(objc_getClass("AppDelegate"))));
    ASSERT_TRUE(delegate_);
    EXPECT_TRUE(delegate_->application(UIApplication::sharedApplication(), options));
    UIApplication::sharedApplication()->runPendingWork();
}

UIViewController* SettingsApp::screen(NSUInteger tab) const {
    auto* navigation = static_cast<UINavigationController*>(tabs()->viewControllers().at(tab).get());
    // The first controller is the tab's root screen, even when another has been pushed over it.
    return navigation->viewControllers().front().get();
}

void SettingsApp::tapBarButton(NSUInteger tab, bool left) {
    UIBarButtonItem* item =
        left ? screen(tab)->navigationItem()->leftBarButtonItem() : screen(tab)->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    // Sends the item's action straight to its target, so no touch has to hit the bar.
    kt8::sendAction(item->action(), item->target(), item);
    UIApplication::sharedApplication()->runPendingWork();
}

UIAlertView* SettingsApp::shownAlert() const {
    for (const Ref<UIView>& view : delegate_->window()->subviews())
        if (auto* alert = dynamic_cast<UIAlertView*>(view.get())) return alert;
    return nullptr;
}

void SettingsApp::dismissAlert() {
    if (UIAlertView* alert = shownAlert()) alert->dismissWithClickedButtonIndex(0, NO);
    UIApplication::sharedApplication()->runPendingWork();
}

fs::path SettingsApp::hostPath(const std::string& devicePath) const {
    // Joining an absolute path would replace `root_`, so the leading slash goes: "/var/mobile"
    // becomes `root_` followed by "var/mobile".
    return root_ / fs::path(devicePath).relative_path();
}

void SettingsApp::writeSettings(const std::string& contents) const {
    // The temporary stream closes at the end of this statement, so the whole file is written when
    // the method returns.
    std::ofstream(hostPath("/var/mobile/Library/Preferences/com.duskfox.ktint8.plist"), std::ios::binary) << contents;
}

std::string SettingsApp::readSettings() const {
    std::ifstream in(hostPath("/var/mobile/Library/Preferences/com.duskfox.ktint8.plist"), std::ios::binary);
    std::ostringstream out;
    // A missing file reads as an empty string, the same as an empty one; `settingsExist` tells
    // them apart.
    out << in.rdbuf();
    return out.str();
}

bool SettingsApp::settingsExist() const {
    return fs::exists(hostPath("/var/mobile/Library/Preferences/com.duskfox.ktint8.plist"));
}

// Gives "open='1';" for a string and "open=1;" for an integer, since %r shows the type. Python's
// errors join the output, so an unreadable file yields its error text in place of the pairs.
std::string SettingsApp::settingsAsPlistlibSees() const {
    const std::string command =
        "python3 -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); "
        "print(\"\".join(\"%s=%r;\" % (k, d[k]) for k in sorted(d)))' '" +
        hostPath("/var/mobile/Library/Preferences/com.duskfox.ktint8.plist").string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace kt8::test
