// Targets, delegates, a recogniser's view and deferred calls that outlive their objects: they see
// nothing, never a dangling pointer (which the sanitizer run would catch).
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "tests/uikit/controls/support.h"

namespace {

using controls_test::ActionRecorder;

// Lets go of the last reference to itself from its own action, as a screen that closes itself does.
class SelfReleasingTarget : public NSObject {
    KT8_OBJC_CLASS(SelfReleasingTarget)
public:
    // Reports a death that happens while fired is still running. The flag lives in the test, so it
    // can be read after the object has gone.
    ~SelfReleasingTarget() override {
        if (inAction_) *diedInItsAction = true;
    }
    // Resetting the owner drops the test's only reference. Unless the sender holds one of its own
    // for the length of the call, the destructor runs inside reset() and the line after it writes
    // to a dead object.
    void fired(NSObject*) {
        inAction_ = true;
        owner->reset();
        inAction_ = false;
    }
    // Points at the test's own Ref and must be set before the action is sent, as fired uses it
    // unchecked.
    Ref<SelfReleasingTarget>* owner = nullptr;
    bool* diedInItsAction = nullptr;

private:
    bool inAction_ = false;
};
// Completes the declaration made inside the class and ties the method to the selector "fired:", by
// which controls send the action.
KT8_OBJC_CLASS_IMPL(SelfReleasingTarget, NSObject)
KT8_OBJC_METHOD(SelfReleasingTarget, fired, "fired:")

class OutlivedObjects : public controls_test::WindowTest {
protected:
    // The returned pointer is not owning; the window keeps the button alive as its subview.
    UIButton* addButton() {
        UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(20, 100, 120, 44));
        window()->addSubview(button);
        return button;
    }
};

TEST_F(OutlivedObjects, AControlSendsNothingToATargetThatHasGone) {
    Ref<ActionRecorder> gone = adopt(ActionRecorder::alloc());
    const Ref<ActionRecorder> staying = adopt(ActionRecorder::alloc());
    UIButton* button = addButton();
    button->addTarget(gone.get(), controls_test::firedAction(), UIControlEventTouchUpInside);
    // The second target proves that the tap arrived, so the test cannot pass merely because the
    // touch missed the button.
    button->addTarget(staying.get(), controls_test::firedAction(), UIControlEventTouchUpInside);
    gone = nullptr;
    tap(button);
    EXPECT_EQ(staying->senders.size(), 1u);
}

TEST_F(OutlivedObjects, ATargetThatLetsGoOfItselfFinishesItsAction) {
    bool diedInItsAction = false;
    Ref<SelfReleasingTarget> target = adopt(SelfReleasingTarget::alloc());
    target->owner = &target;
    target->diedInItsAction = &diedInItsAction;
    // An empty `target` shows only that the Ref was reset; the weak reference shows that the
    // object itself was destroyed.
    const WeakRef<SelfReleasingTarget> watch = target.get();
    UIButton* button = addButton();
    button->addTarget(target, controls_test::firedAction(), UIControlEventTouchUpInside);
    tap(button);
    EXPECT_FALSE(target);
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_FALSE(diedInItsAction);
}

TEST_F(OutlivedObjects, ABarItemSendsNothingOnceItsTargetHasGone) {
    Ref<ActionRecorder> gone = adopt(ActionRecorder::alloc());
    const Ref<UIBarButtonItem> item = adopt(UIBarButtonItem::alloc()->initWithTitle(
        "Save"_ns, UIBarButtonItemStylePlain, gone.get(), controls_test::firedAction()));
    EXPECT_EQ(item->target(), gone.get());
    // Drops the last reference: the item only watches its target, and must answer null from now
    // on.
    gone = nullptr;
    EXPECT_EQ(item->target(), nullptr);
}

TEST_F(OutlivedObjects, ATabBarHeldLongerThanItsControllerCallsNoDelegate) {
    Ref<UITabBar> bar;
    {
        controls_test::SettingsLikeApp app(window());
        UIApplication::sharedApplication()->runPendingWork();
        bar = app.tabs->tabBar();
        // The window holds its root, so this has to happen before `app` leaves the block, or the
        // tab bar controller would live on.
        window()->setRootViewController(nullptr);
    }
    ASSERT_EQ(bar->delegate(), nullptr);
    ASSERT_EQ(bar->buttons().size(), 2u);
    // Sent straight to the second tab's button, because the bar is no longer in a window. Nothing
    // is checked afterwards: the call only has to get through without its delegate.
    bar->buttons()[1]->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

TEST_F(OutlivedObjects, ARecogniserKeptLongerThanItsViewHasNoView) {
    const Ref<UIGestureRecognizer> recognizer = adopt(UIGestureRecognizer::alloc()->initWithTarget(nil, nullptr));
    {
        const Ref<UIView> view = adopt(UIView::alloc()->initWithFrame(CGRectMake(0, 0, 10, 10)));
        // The recogniser refers back to the view without owning it, so the view can still die at
        // the end of the block.
        view->addGestureRecognizer(recognizer);
        EXPECT_EQ(recognizer->view(), view.get());
    }
    EXPECT_EQ(recognizer->view(), nullptr);
}

TEST_F(OutlivedObjects, ScreensKeptLongerThanTheirParentOrPresenterSeeNeither) {
    const Ref<UIViewController> child = adopt(UIViewController::alloc()->init());
    const Ref<UIViewController> presented = adopt(UIViewController::alloc()->init());
    {
        const Ref<UIViewController> parent = adopt(UIViewController::alloc()->init());
        window()->setRootViewController(parent);
        parent->addChildViewController(child);
        parent->presentViewController(presented, NO, nullptr);
        ASSERT_EQ(child->parentViewController(), parent.get());
        ASSERT_EQ(presented->presentingViewController(), parent.get());
        // Takes away the window's hold on the parent, leaving the block's Ref as the last one.
        window()->setRootViewController(nullptr);
    }
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_EQ(presented->presentingViewController(), nullptr);
    // With no presenter and no parent left, both calls must simply return.
    presented->dismissViewControllerAnimated(NO, nullptr);
    child->removeFromParentViewController();
}

TEST_F(OutlivedObjects, ADeferredCallSeesNothingOfAnObjectGoneBeforeItRan) {
    Ref<ActionRecorder> gone = adopt(ActionRecorder::alloc());
    bool ran = false;
    // Starts out non-null, so the null expected at the end can only have been written by the
    // deferred call.
    NSObject* seen = gone.get();
    // A Ref in the capture would keep the recorder alive and defeat the test. The two locals are
    // captured by reference, so the call has to run before this test returns.
    UIApplication::sharedApplication()->performOnMainThread([weak = WeakRef<ActionRecorder>(gone.get()), &ran, &seen] {
        ran = true;
        seen = weak.get();
    });
    gone = nullptr;
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen, nullptr);
}

}  // namespace
