#pragma once
// Shared pieces of the control tests: a key window per test, screens that count their view
// loads, a target that records actions, and taps delivered as a finger would make them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime/methods.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIViewController.h"

// Frames print as numbers in failure messages.
inline void PrintTo(const CGRect& r, std::ostream* os) {
    *os << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << "}";
}

namespace controls_test {

// A screen that counts how often its view was built.
class CountingScreen : public UIViewController {
    KT8_OBJC_CLASS(CountingScreen)
public:
    void viewDidLoad() override { ++loads; }
    int loads = 0;
};

// Records every action sent to it, with its sender.
class ActionRecorder : public NSObject {
    KT8_OBJC_CLASS(ActionRecorder)
public:
    void fired(NSObject* sender) { senders.push_back(sender); }
    std::vector<NSObject*> senders;
};

inline SEL firedAction() { return sel_registerName("fired:"); }

// Sets up its bars in viewDidLoad the way the settings app's screens do: a title, the
// navigation controller's title and bar colour, a red "Save" on the right and a "TurnOn" on
// the left whose title flips when tapped.
class BarScreen : public CountingScreen {
    KT8_OBJC_CLASS(BarScreen)
public:
    void viewDidLoad() override;
    void save(NSObject* sender) { savedBy.push_back(sender); }
    void toggle(NSObject* sender);
    std::vector<NSObject*> savedBy;
};

// The settings app's launch: two bar screens in navigation controllers (the colour one opaque,
// the image one translucent and titled before its view exists) behind a tab bar controller.
struct SettingsLikeApp {
    explicit SettingsLikeApp(UIWindow* window);
    Ref<UITabBarController> tabs;
    Ref<BarScreen> colour, image;
    Ref<UINavigationController> colourNavigation, imageNavigation;
};

// Each test has its own key window filling the screen, gone again (with its autoreleased
// objects) when the test ends.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    UIWindow* window() const { return window_.get(); }
    // Finger down and up at the middle of the view, then one turn of the run loop.
    void tap(const UIView* view) const;
    // The first view below `root` (itself included) whose accessibility label is `label`.
    static UIView* findLabelled(UIView* root, const std::string& label);

private:
    NSAutoreleasePool* pool_ = nullptr;
    Ref<UIWindow> window_;
};

}  // namespace controls_test
