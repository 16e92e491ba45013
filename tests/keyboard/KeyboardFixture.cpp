/*
 * Puts each test in front of a raised keyboard: SetUp gives a text view the focus in a new key
 * window and runs the clock until the keyboard is shown. The application and the keyboard belong
 * to the process, so TearDown has to lower the keyboard and detach the window and clock before the
 * next SetUp. The helpers drive the keys by touches at their centres or by parsed scripts, and
 * settle() steps the manual clock from one timer to the next.
 */
#include "tests/keyboard/KeyboardFixture.h"

#include <filesystem>

#include "platform/keyboard/KeyboardClasses.h"
#include "platform/system/ScriptPlayer.h"
#include "platform/uikit/UIScreen.h"

namespace kt8::test {

KT8_OBJC_CLASS_IMPL(ActionCounter, NSObject)
KT8_OBJC_METHOD(ActionCounter, fired, "fired:")

namespace {

class KeyboardFramework : public ::testing::Environment {
public:
    void SetUp() override { loadKeyboardFramework(kPhoneKeyboard); }
};

// The initialiser registers the environment before main runs the tests. GoogleTest owns it from
// then on, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const framework = ::testing::AddGlobalTestEnvironment(new KeyboardFramework);

CGPoint centreOf(const UIView* view) {
    const CGRect frame = view->convertRect(view->bounds(), nullptr);
    return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
}

}  // namespace

void KeyboardTest::SetUp() {
    pool_ = new NSAutoreleasePool;
    UIApplication* app = UIApplication::sharedApplication();
    // The clock goes in before the text view takes the focus, so that settle() can run out the
    // timers of the keyboard's rise.
    app->setClock(clock_);
    window_ = adopt(UIWindow::alloc()->initWithFrame(UIScreen::mainScreen()->bounds()));
    window_->makeKeyAndVisible();
    text_ = adopt(UITextView::alloc()->initWithFrame(CGRectMake(0, 80, 320, 200)));
    text_->setAccessibilityLabel("typed text"_ns);
    window_->addSubview(text_.get());
    ASSERT_TRUE(text_->becomeFirstResponder());
    settle();
    ASSERT_TRUE(KeyboardPresenter::shared().isShown());

    // Added after the keyboard, so it is the topmost view labelled "a".
    decoyTaps_ = adopt(ActionCounter::alloc());
    UIButton* decoy = UIButton::buttonWithType(UIButtonTypeSystem);
    decoy->setFrame(CGRectMake(10, 24, 100, 44));
    decoy->setTitle("a"_ns, UIControlStateNormal);
    decoy->addTarget(decoyTaps_.get(), sel_registerName("fired:"), UIControlEventTouchUpInside);
    window_->addSubview(decoy);
}

void KeyboardTest::TearDown() {
    UIApplication* app = UIApplication::sharedApplication();
    // The process's keyboard outlives the test's window: it goes down for the next one.
    if (text_) text_->resignFirstResponder();
    settle();
    app->setKeyWindow(nullptr);
    window_ = nullptr;
    text_ = nullptr;
    app->runPendingWork();
    // This follows settle(), which advances clock_ and needs the application to be reading it.
    app->setClock(nullptr);
    delete pool_;
}

void KeyboardTest::settle() {
    UIApplication* app = UIApplication::sharedApplication();
    app->runPendingWork();
    // The deadline is fixed once, so a repeating timer cannot keep the loop going: one due every
    // 0.4 s from time 0 runs at 0.4 and 0.8, and 1.2 is past the deadline of 1.
    const double deadline = clock_->now() + 1;
    for (auto wait = app->secondsUntilNextTimer(); wait && clock_->now() + *wait <= deadline;
         wait = app->secondsUntilNextTimer()) {
        clock_->advance(*wait);
        app->runPendingWork();
    }
}

std::string KeyboardTest::play(const std::string& source) {
    const script::Parsed parsed = script::parse(source);
    // The streamed message is evaluated only when the expectation fails, so an absent failure is
    // not dereferenced.
    EXPECT_FALSE(parsed.failure) << parsed.failure->message();
    ScriptPlayer player(*UIApplication::sharedApplication(), std::filesystem::temp_directory_path());
    const auto failure = player.play(parsed.commands);
    return failure ? failure->message() : "";
}

UIKBKeyView* KeyboardTest::keyView(const KeyIdentity& key) const {
    UIKBKeyView* view = keyplane()->keyView(key);
    // A missing key does not stop the test here, so callers must check for null.
    EXPECT_TRUE(view) << "no key for " << nameOf(key);
    return view;
}

void KeyboardTest::tapWithFinger(const KeyIdentity& key) {
    const UIKBKeyView* view = keyView(key);
    if (!view) return;
    UIApplication* app = UIApplication::sharedApplication();
    app->touch(0, UITouchPhaseBegan, centreOf(view));
    // The loop turns between down and up without the clock being advanced. Two taps in a row
    // therefore count as quick, which the typing tests use to lock shift.
    app->runPendingWork();
    app->touch(0, UITouchPhaseEnded, centreOf(view));
    app->runPendingWork();
}

}  // namespace kt8::test
