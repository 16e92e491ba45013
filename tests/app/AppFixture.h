#pragma once
// The settings app in this process, on a fresh device root: launched by its own delegate, with
// helpers to find what it shows and to read back the settings file with an independent reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/AppDelegate.h"
#include "platform/uikit/UIAlertView.h"

namespace kt8::test {

class SettingsApp : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Launches the app as the system does, with the given launch options.
    void launch(NSDictionary* options = nullptr);
    // Quits the app and starts it again on the same device.
    void relaunch();
    UITabBarController* tabs() const { return delegate_->tabbarViewController(); }
    UIViewController* screen(NSUInteger tab) const;
    // Taps a bar button of the tab's screen and runs the loop.
    void tapBarButton(NSUInteger tab, bool left);
    // The alert on screen, if any; `dismissAlert` taps its "OK".
    UIAlertView* shownAlert() const;
    void dismissAlert();

    std::filesystem::path hostPath(const std::string& devicePath) const;
    void writeSettings(const std::string& contents) const;
    std::string readSettings() const;
    bool settingsExist() const;
    // The settings file as Python's plistlib reads it, as "key=value;" pairs in key order.
    std::string settingsAsPlistlibSees() const;

    void quit();
    // Quits the app and puts a fresh device in place of the old one, so that each case of a table
    // starts as a test of its own would.
    void startOverOnAFreshDevice();

    std::filesystem::path root_;
    Ref<AppDelegate> delegate_;

private:
    void makeDeviceRoot();
    void removeDeviceRoot();
};

}  // namespace kt8::test
