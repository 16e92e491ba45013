#pragma once
// The process's keyboard raised over a key window of the test's own: a text view that takes the
// typing, and above it, elsewhere on the screen, a button labelled "a" as the "a" key is. No app
// and no hook library: the keyboard framework loads once for the test program, as it loads once
// for an app's process.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "platform/keyboard/KeyboardPresenter.h"
#include "platform/runtime/methods.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextView.h"
#include "tests/support/ManualClock.h"

namespace kt8 {

// Keys print by name in failure messages.
inline void PrintTo(const KeyIdentity& key, std::ostream* os) { *os << nameOf(key); }

namespace test {

// Counts the actions of the control it is the target of.
class ActionCounter : public NSObject {
    KT8_OBJC_CLASS(ActionCounter)
public:
    void fired(NSObject*) { ++count; }
    int count = 0;
};

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the loop, moving the clock past every timer due within a second.
    void settle();
    // Plays a script that must parse; the player's failure message, empty when it passed.
    std::string play(const std::string& source);

    UIKBKeyplaneView* keyplane() const { return KeyboardPresenter::shared().keyboard()->keyplane.get(); }
    // The shown key that is `key`; a failure when there is none.
    UIKBKeyView* keyView(const KeyIdentity& key) const;
    // A person's finger on the key, down and up.
    void tapWithFinger(const KeyIdentity& key);

    UIWindow* window() const { return window_.get(); }
    UITextView* text() const { return text_.get(); }
    std::string typed() const { return text_->text()->string(); }
    // How often the button labelled "a" was tapped.
    int decoyTaps() const { return decoyTaps_->count; }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();

private:
    NSAutoreleasePool* pool_ = nullptr;
    Ref<UIWindow> window_;
    Ref<UITextView> text_;
    Ref<ActionCounter> decoyTaps_;
};

}  // namespace test
}  // namespace kt8
