// How the window hands a gesture's touches around: cancelled fingers, a fresh start once every
// finger has lifted, and the view's own touches once a recogniser takes them.
#include <functional>

#include "GestureFixture.h"
#include "platform/uikit/UIControl.h"

namespace {

constexpr double kTolerance = 1e-4;
// The middle of the image view, which spans (60, 80) to (260, 280) in the window.
const CGPoint kCentre = CGPointMake(160, 180);

using Delivery = GestureTest;

TEST_F(Delivery, ACancelledFingerCancelsTheGestureItIsPartOf) {
    struct Case {
        const char* name;
        std::function<void()> gesture;
        UIGestureRecognizer* recognizer;
        // The numbers are UIGestureRecognizerState values: 1 began, 2 changed, 3 ended, 4
        // cancelled.
        std::vector<NSInteger> states;
    } cases[] = {
        {"pan under way",
         [] {
             down(0, CGPointMake(100, 150));
             // Fifteen points are enough for the pan to begin, so the cancel has something to
             // report.
             move(0, CGPointMake(115, 150));
             cancel(0, CGPointMake(115, 150));
         },
         panRecognizer,
         {1, 4}},
        {"pan not yet begun",
         [] {
             down(0, CGPointMake(100, 150));
             // Five points are too few: the pan never begins, and cancelling it sends no action at
             // all.
             move(0, CGPointMake(105, 150));
             cancel(0, CGPointMake(105, 150));
         },
         panRecognizer,
         {}},
        {"pinch, one finger cancelled",
         [this] {
             // Two steps of two fingers make four moves, hence one began and three changed; the
             // cancelled finger adds the 4, and lifting the other adds nothing.
             pinch(kCentre, 40, 1.5, 2, false);
             cancel(1, fingerAt(kCentre, {60, 0}, 1));
             up(0, fingerAt(kCentre, {60, 0}, 0));
         },
         pinchRecognizer,
         {1, 2, 2, 2, 4}},
        {"rotation, both cancelled",
         [this] {
             // Again four moves, but the two cancelled fingers yield a single cancelled step
             // between them.
             rotate(kCentre, 50, 0, 0.5, 2, false);
             cancel(0, fingerAt(kCentre, {50, 0.5}, 0));
             cancel(1, fingerAt(kCentre, {50, 0.5}, 1));
         },
         rotationRecognizer,
         {1, 2, 2, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->steps.clear();
        c.gesture();
        EXPECT_EQ(log->statesOf(c.recognizer), c.states);
        // Back to possible once no finger is left, which also lets the next case reuse the same
        // recognisers.
        EXPECT_EQ(c.recognizer->state(), UIGestureRecognizerStatePossible);
    }
}

TEST_F(Delivery, EveryRecogniserStartsAfreshOnceAllItsFingersLift) {
    pinch(kCentre, 40, 2.0, 4, false);
    up(1, fingerAt(kCentre, {80, 0}, 1));
    // A finger still down keeps the ended gesture, and with it the gesture's totals.
    EXPECT_EQ(pinchRecognizer->state(), UIGestureRecognizerStateEnded);
    // Finger 0 goes from (80, 180) to (40, 150), yet the scale stays at 160 / 80 = 2.
    move(0, CGPointMake(40, 150));
    EXPECT_NEAR(pinchRecognizer->scale(), 2.0, kTolerance);
    up(0, CGPointMake(40, 150));

    EXPECT_EQ(pinchRecognizer->state(), UIGestureRecognizerStatePossible);
    EXPECT_EQ(pinchRecognizer->scale(), 1);
    // The lone finger's move after the pinch must not have started a pan either.
    EXPECT_TRUE(log->stepsOf(panRecognizer).empty());

    log->steps.clear();
    pinch(kCentre, 40, 0.5, 10);
    const auto steps = log->stepsOf(pinchRecognizer);
    ASSERT_FALSE(steps.empty());
    // The first step takes the radius from 40 to 38. Finger 0 moves first and the distance of 78
    // is not reported; finger 1 makes it 76, and that is the first step logged. Its scale is
    // measured from this gesture's own 80, with nothing left of the earlier 2.0.
    EXPECT_NEAR(steps.front().scale, 76.0 / 80, kTolerance);
    EXPECT_NEAR(steps.back().scale, 0.5, kTolerance);

    rotate(kCentre, 50, 0, 1, 8);
    // Read after the fingers have lifted, so the turn of 1 radian is already cleared, as is the
    // pan's 30 points below.
    EXPECT_EQ(rotationRecognizer->rotation(), 0);
    down(0, CGPointMake(100, 150));
    move(0, CGPointMake(130, 150));
    up(0, CGPointMake(130, 150));
    EXPECT_EQ(panRecognizer->translationInView(cropView), CGPointZero);
    EXPECT_EQ(panRecognizer->state(), UIGestureRecognizerStatePossible);
}

TEST_F(Delivery, ALiftedFingerLeavesRecognisersThatNoLongerHearTouches) {
    // The pinch takes the gesture; the rotation, prevented, hears no more touches.
    pinch(kCentre, 40, 1.5, 2, false);
    up(1, fingerAt(kCentre, {60, 0}, 1));
    EXPECT_EQ(rotationRecognizer->state(), UIGestureRecognizerStateFailed);
    for (UIGestureRecognizer* r :
         {static_cast<UIGestureRecognizer*>(rotationRecognizer), static_cast<UIGestureRecognizer*>(pinchRecognizer)}) {
        // Even the failed rotation must drop the lifted finger. With one touch left, the location
        // is that finger's own (100, 180) and not the middle of two.
        EXPECT_EQ(r->numberOfTouches(), 1u);
        EXPECT_EQ(r->locationInView(nullptr), fingerAt(kCentre, {60, 0}, 0));
    }
    up(0, fingerAt(kCentre, {60, 0}, 0));
}

TEST_F(Delivery, AViewLosesItsTouchesToARecogniserThatBegins) {
    Ref<UIControl> control =
        adopt(static_cast<UIControl*>(UIControl::alloc()->initWithFrame(CGRectMake(0, 0, 100, 100))));
    // The control counts its own outcome in the same log, so each case can compare what the
    // control and the pan heard of one touch.
    control->addTarget(log, sel_registerName("touchUpInside:"), UIControlEventTouchUpInside);
    control->addTarget(log, sel_registerName("touchCancel:"), UIControlEventTouchCancel);
    imageView->addSubview(control);  // on the screen at (60, 80)–(160, 180)

    struct Case {
        const char* name;
        std::vector<CGPoint> moves;  // the finger lifts at the last
        int upInside, cancelled;
        std::vector<NSInteger> panStates;
    } cases[] = {
        {"tap", {{100, 120}}, 1, 0, {}},
        {"wobble under the threshold", {{103, 121}, {100, 120}}, 1, 0, {}},
        {"drag", {{112, 120}, {120, 120}}, 0, 1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->steps.clear();
        // The counters and steps carry over between cases unless cleared.
        log->upInside = log->cancelled = 0;
        // This point lies inside the control. The wobble strays about 3 points and still counts as
        // a tap; the drag's first move of 12 starts the pan, which cancels the control's touch, so
        // the lift is no longer a touch up inside.
        down(0, CGPointMake(100, 120));
        for (CGPoint p : c.moves) move(0, p);
        up(0, c.moves.back());
        EXPECT_EQ(log->upInside, c.upInside);
        EXPECT_EQ(log->cancelled, c.cancelled);
        // Must hold for both endings, the lift and the cancel.
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_EQ(log->statesOf(panRecognizer), c.panStates);
    }
}

}  // namespace
