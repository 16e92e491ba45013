/*
 * Takes alert views through their life on a test window: an alert is shown, its buttons are found
 * by label and tapped, and its state is read back. Two helper classes record what would otherwise
 * go unseen, one the destruction of an alert, the other each delegate call with whether the alert
 * was still up. Most alerts are held by an adopting Ref; the ownership test releases its own by
 * hand, and the last test takes the key window away.
 */
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "tests/uikit/controls/support.h"

namespace {

using controls_test::ActionRecorder;

// Counts its own destruction, so a test can see when the last reference went.
class CountedAlert : public UIAlertView {
    KT8_OBJC_CLASS(CountedAlert)
public:
    ~CountedAlert() override { ++destroyed; }
    // Shared by all instances and kept between tests, so a test sets it to 0 before it creates an
    // alert.
    static inline int destroyed = 0;
};
KT8_OBJC_CLASS_IMPL(CountedAlert, UIAlertView)

class RecordingDelegate : public NSObject, public UIAlertViewDelegate {
public:
    // Visibility is noted at the moment of the call, because after the tap both calls would find
    // the alert gone.
    void alertView_clickedButtonAtIndex(UIAlertView* alert, NSInteger index) override {
        calls.push_back("clicked " + std::to_string(index) + (alert->isVisible() ? " shown" : " gone"));
    }
    void alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override {
        calls.push_back("dismissed " + std::to_string(index) + (alert->isVisible() ? " shown" : " gone"));
    }
    std::vector<std::string> calls;
};

class Alert : public controls_test::WindowTest {};

TEST_F(Alert, AShownAlertOutlivesItsCreatorsReleaseUntilOkIsTapped) {
    CountedAlert::destroyed = 0;
    CountedAlert* alert = CountedAlert::alloc();
    alert->initWithTitle("Save Success"_ns, "请重新打开应用「设置」"_ns, nil, "OK"_ns, nil);
    alert->show();
    // Gives up the creator's only reference. From here the alert lives by what show() retained,
    // and the pointer is good only until the tap.
    alert->release();
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_EQ(CountedAlert::destroyed, 0);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->title()->string(), "Save Success");
    EXPECT_EQ(alert->message()->string(), "请重新打开应用「设置」");

    tap(findLabelled(window(), "OK"));
    EXPECT_EQ(CountedAlert::destroyed, 1);
    EXPECT_EQ(findLabelled(window(), "OK"), nullptr);
}

TEST_F(Alert, ButtonsAreIndexedCancelFirstAndTellTheDelegate) {
    // Declared before the alert and so destroyed after it, which keeps the delegate alive for as
    // long as the alert may call it.
    RecordingDelegate delegate;
    const Ref<UIAlertView> alert =
        adopt(UIAlertView::alloc()->initWithTitle("Title"_ns, "Body"_ns, &delegate, "Cancel"_ns, "Retry"_ns));
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(1)->string(), "Retry");
    // Valid indices are 0 and 1; one past the end gives null.
    EXPECT_EQ(alert->buttonTitleAtIndex(2), nullptr);
    alert->show();

    tap(findLabelled(window(), "Retry"));
    // The click is told while the alert is up, the dismissal once it is down.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"clicked 1 shown", "dismissed 1 gone"}));
    EXPECT_FALSE(alert->isVisible());
}

// The object passed as delegate does not implement the delegate protocol. The tap must still
// dismiss the alert, without calling into that object.
TEST_F(Alert, ANonDelegateObjectIsNotTold) {
    const Ref<ActionRecorder> notADelegate = adopt(ActionRecorder::alloc());
    const Ref<UIAlertView> alert = adopt(UIAlertView::alloc()->initWithTitle("T"_ns, nil, notADelegate.get(), "OK"_ns));
    alert->show();
    tap(findLabelled(window(), "OK"));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(notADelegate->senders.empty());
}

TEST_F(Alert, TheDimmingTakesTouchesMeantForViewsBelow) {
    const Ref<ActionRecorder> recorder = adopt(ActionRecorder::alloc());
    UIButton* below = UIButton::buttonWithType(UIButtonTypeCustom);
    below->setFrame(CGRectMake(0, 500, 320, 60));
    below->addTarget(recorder.get(), controls_test::firedAction(), UIControlEventTouchUpInside);
    window()->addSubview(below);
    const Ref<UIAlertView> alert = adopt(UIAlertView::alloc()->initWithTitle("T"_ns, "M"_ns, nil, "OK"_ns));
    alert->show();

    tap(below);
    EXPECT_TRUE(recorder->senders.empty());
    EXPECT_TRUE(alert->isVisible());
    // The alert view itself spans the window, not just its box, and so catches touches beside the
    // box.
    EXPECT_EQ(alert->frame(), window()->bounds());
}

TEST_F(Alert, TheBoxIsCentredAndGrowsWithALongMessage) {
    const Ref<UIAlertView> shortAlert = adopt(UIAlertView::alloc()->initWithTitle("T"_ns, "Short"_ns, nil, "OK"_ns));
    const Ref<UIAlertView> longAlert = adopt(UIAlertView::alloc()->initWithTitle(
        "T"_ns, "A message long enough that it has to be wrapped over several lines in the box"_ns, nil, "OK"_ns));
    for (UIAlertView* alert : {shortAlert.get(), longAlert.get()}) {
        alert->show();
        const CGRect box = alert->boxFrame();
        EXPECT_EQ(box.size.width, kUIAlertViewWidth);
        // The centre of a 320 by 568 window: 160 and 284.
        EXPECT_FLOAT_EQ(float(CGRectGetMidX(box)), 160.0f);
        EXPECT_FLOAT_EQ(float(CGRectGetMidY(box)), 284.0f);
        // Takes this alert down before the next is shown. Its box can still be measured
        // afterwards, as the height comparison below does.
        alert->dismissWithClickedButtonIndex(0, NO);
    }
    EXPECT_GT(longAlert->boxFrame().size.height, shortAlert->boxFrame().size.height);
}

TEST(AlertWithoutWindow, ShowDoesNothing) {
    const Ref<UIAlertView> alert = adopt(UIAlertView::alloc()->initWithTitle("T"_ns, nil, nil, "OK"_ns));
    // With no key window there is nothing to attach to, so show() must return with the alert still
    // hidden.
    UIApplication::sharedApplication()->setKeyWindow(nullptr);
    alert->show();
    EXPECT_FALSE(alert->isVisible());
}

}  // namespace
