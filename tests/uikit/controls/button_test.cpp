/*
 * Checks which title, colour and accessibility label a button gives for its control state, and
 * when a tap reaches a target. The tests of titles, colours and labels use a loose button in no
 * window and read the answers back through its getters. The ButtonTaps tests put the button into
 * the fixture's window, tap it there, and look at the senders an ActionRecorder has gathered.
 */
#include "platform/uikit/UIButton.h"
#include "tests/uikit/controls/support.h"

namespace {

using controls_test::ActionRecorder;

// One row of the title test. The name doubles as the suffix of the generated test name, so it has
// to be unique in the suite and hold only letters, digits and underscores.
struct StateCase {
    const char* name;
    NSUInteger state;
    const char* expected;
    // GoogleTest finds this by argument-dependent lookup; without it a failing case would be
    // printed as raw bytes.
    friend void PrintTo(const StateCase& tested, std::ostream* out) { *out << tested.name; }
};

class ButtonTitleFallback : public ::testing::TestWithParam<StateCase> {};

// Normal and highlighted titles are set; every other state falls back to the normal one.
TEST_P(ButtonTitleFallback, ForState) {
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle("Pick"_ns, UIControlStateNormal);
    button->setTitle("Picking"_ns, UIControlStateHighlighted);
    // Stops the test here when there is no title, because the next line dereferences it.
    ASSERT_NE(button->titleForState(GetParam().state), nullptr);
    EXPECT_EQ(button->titleForState(GetParam().state)->string(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(States, ButtonTitleFallback,
                         ::testing::Values(StateCase{"Normal", UIControlStateNormal, "Pick"},
                                           StateCase{"Highlighted", UIControlStateHighlighted, "Picking"},
                                           StateCase{"Disabled", UIControlStateDisabled, "Pick"},
                                           StateCase{"Selected", UIControlStateSelected, "Pick"}),
                         [](const auto& param) { return std::string(param.param.name); });

// The fallback runs one way only: other states borrow the normal title, but a highlighted title is
// not lent to the normal state.
TEST(Button, WithoutANormalTitleOtherStatesHaveNone) {
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle("Only pressed"_ns, UIControlStateHighlighted);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), nullptr);
    EXPECT_EQ(button->currentTitle(), nullptr);
}

TEST(Button, CurrentTitleAndColourFollowTheState) {
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle("On"_ns, UIControlStateNormal);
    button->setTitle("Off"_ns, UIControlStateSelected);
    // Only the normal colour is set, so the selected button checked at the end has to fall back to
    // red while its title does change to "Off".
    button->setTitleColor(UIColor::redColor(), UIControlStateNormal);
    EXPECT_EQ(button->currentTitle()->string(), "On");
    button->setSelected(YES);
    EXPECT_EQ(button->currentTitle()->string(), "Off");
    EXPECT_EQ(button->currentTitleColor()->description(), UIColor::redColor()->description());
}

TEST(Button, DefaultTitleColourDependsOnTheType) {
    EXPECT_EQ(UIButton::buttonWithType(UIButtonTypeCustom)->currentTitleColor()->description(),
              UIColor::whiteColor()->description());
    EXPECT_EQ(UIButton::buttonWithType(UIButtonTypeSystem)->currentTitleColor()->description(),
              UIColor::systemBlueColor()->description());
    EXPECT_EQ(UIButton::buttonWithType(UIButtonTypeSystem)->buttonType(), UIButtonTypeSystem);
}

TEST(Button, AccessibilityLabelFollowsTheTitleUntilSetByHand) {
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle("Album"_ns, UIControlStateNormal);
    EXPECT_EQ(button->accessibilityLabel()->string(), "Album");
    button->setTitle("Camera"_ns, UIControlStateNormal);
    EXPECT_EQ(button->accessibilityLabel()->string(), "Camera");
    // From here the label is fixed, so the title "Library" set next must not replace "Source".
    button->setAccessibilityLabel("Source"_ns);
    button->setTitle("Library"_ns, UIControlStateNormal);
    EXPECT_EQ(button->accessibilityLabel()->string(), "Source");
}

class ButtonTaps : public controls_test::WindowTest {};

TEST_F(ButtonTaps, TouchUpInsideSendsTheActionWithTheButton) {
    const Ref<ActionRecorder> recorder = adopt(ActionRecorder::alloc());
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(20, 100, 120, 44));
    button->addTarget(recorder.get(), controls_test::firedAction(), UIControlEventTouchUpInside);
    window()->addSubview(button);
    tap(button);
    ASSERT_EQ(recorder->senders.size(), 1u);
    EXPECT_EQ(recorder->senders[0], button);
    // The highlight belongs to the touch and must be gone once the tap is over.
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ButtonTaps, ADisabledButtonIgnoresTaps) {
    const Ref<ActionRecorder> recorder = adopt(ActionRecorder::alloc());
    UIButton* button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setFrame(CGRectMake(20, 100, 120, 44));
    button->addTarget(recorder.get(), controls_test::firedAction(), UIControlEventTouchUpInside);
    // Target, action and frame match the test above, so an empty recorder comes from the disabled
    // state and not from a button with nothing attached.
    button->setEnabled(NO);
    window()->addSubview(button);
    tap(button);
    EXPECT_TRUE(recorder->senders.empty());
}

}  // namespace
