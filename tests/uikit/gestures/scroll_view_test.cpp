// A scroll view: where its offset may go, a finger dragging its content (and the control the
// finger came down on), what lies beyond the first screen becoming reachable, and the wheel.
#include <limits>

#include "GestureFixture.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIScrollView.h"

namespace {

constexpr CGFloat kNaN = std::numeric_limits<CGFloat>::quiet_NaN();

// Offsets print as numbers in failure messages.
std::string text(CGPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

UIControl* addControl(UIView* parent, CGRect frame, GestureLog* log) {
    auto* control = static_cast<UIControl*>(UIControl::alloc()->initWithFrame(frame));
    control->addTarget(log, sel_registerName("touchUpInside:"), UIControlEventTouchUpInside);
    control->addTarget(log, sel_registerName("touchCancel:"), UIControlEventTouchCancel);
    parent->addSubview(control);
    control->release();
    return control;
}

TEST(ScrollView, OffsetStaysWithinTheContent) {
    struct Case {
        const char* name;
        CGSize content;
        CGPoint start, request, expected;
    } cases[] = {
        {"within", CGSizeMake(320, 1000), CGPointZero, CGPointMake(0, 250), CGPointMake(0, 250)},
        {"past the end", CGSizeMake(320, 1000), CGPointZero, CGPointMake(0, 900), CGPointMake(0, 600)},
        {"before the start", CGSizeMake(320, 1000), CGPointMake(0, 300), CGPointMake(-30, -50), CGPointZero},
        {"content that fits", CGSizeMake(200, 300), CGPointZero, CGPointMake(10, 100), CGPointZero},
        {"wider content", CGSizeMake(500, 1000), CGPointZero, CGPointMake(400, 700), CGPointMake(180, 600)},
        {"not numbers", CGSizeMake(500, 1000), CGPointMake(40, 300),
         CGPointMake(kNaN, std::numeric_limits<CGFloat>::infinity()), CGPointMake(40, 300)},
        {"content of no real size", CGSizeMake(kNaN, -5), CGPointZero, CGPointMake(10, 10), CGPointZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<UIScrollView> view = adopt(UIScrollView::alloc()->initWithFrame(CGRectMake(0, 40, 320, 400)));
        view->setContentSize(c.content);
        view->setContentOffset(c.start);
        view->setContentOffset(c.request);
        EXPECT_EQ(view->contentOffset(), c.expected) << text(view->contentOffset());
        // The offset is the bounds' origin; the frame stays where it was put.
        EXPECT_EQ(view->bounds(), CGRectMake(c.expected.x, c.expected.y, 320, 400));
        EXPECT_EQ(view->frame(), CGRectMake(0, 40, 320, 400));
    }
}

TEST(ScrollView, LessContentOrALargerViewPullsTheOffsetBack) {
    Ref<UIScrollView> view = adopt(UIScrollView::alloc()->initWithFrame(CGRectMake(0, 0, 320, 400)));
    view->setContentSize(CGSizeMake(320, 1000));
    view->setContentOffset(CGPointMake(0, 600));
    view->setContentSize(CGSizeMake(320, 700));
    EXPECT_EQ(view->contentOffset(), CGPointMake(0, 300));
    view->setFrame(CGRectMake(0, 0, 320, 600));
    view->layoutIfNeeded();
    EXPECT_EQ(view->contentOffset(), CGPointMake(0, 100));
    EXPECT_EQ(view->bounds(), CGRectMake(0, 100, 320, 600));
}

// A scroll view filling most of the window, 400 points high over 1000 points of content, with a
// control at the content's top and one at its far end.
class ScrollViewTouches : public GestureTest {
protected:
    void SetUp() override {
        GestureTest::SetUp();
        cropView->removeFromSuperview();
        scrollView = adopt(UIScrollView::alloc()->initWithFrame(CGRectMake(0, 40, 320, 400)));
        scrollView->setContentSize(CGSizeMake(320, 1000));
        window->addSubview(scrollView);
        topLog = adopt(GestureLog::alloc());
        farLog = adopt(GestureLog::alloc());
        top = addControl(scrollView, CGRectMake(0, 0, 320, 100), topLog);
        far = addControl(scrollView, CGRectMake(0, 900, 320, 100), farLog);
    }
    // One finger down at `start`, through the moves, lifting at the last point.
    static void drag(CGPoint start, const std::vector<CGPoint>& moves) {
        down(0, start);
        for (CGPoint m : moves) move(0, pointAt(start.x + m.x, start.y + m.y));
        const CGPoint last = moves.empty() ? CGPointZero : moves.back();
        up(0, pointAt(start.x + last.x, start.y + last.y));
    }

    Ref<UIScrollView> scrollView;
    Ref<GestureLog> topLog, farLog;
    UIControl* top = nullptr;
    UIControl* far = nullptr;
};

TEST_F(ScrollViewTouches, ADragMovesTheContentWithTheFingerAndCancelsTheControlUnderIt) {
    const CGPoint onTop = CGPointMake(160, 90);  // the top control at offset 0
    struct Case {
        const char* name;
        std::vector<CGPoint> moves;  // from the start; the finger lifts at the last
        CGFloat offset;
        int upInside, cancelled;
    } cases[] = {
        {"tap", {}, 0, 1, 0},
        {"wobble under the threshold", {{3, -4}, {0, 0}}, 0, 1, 0},
        {"up", {{0, -40}, {0, -150}}, 150, 0, 1},
        {"up and partly back", {{0, -100}, {0, -20}}, 20, 0, 1},
        {"sideways over content no wider than the view", {{-60, -30}}, 30, 0, 1},
        {"down at the top", {{0, 60}}, 0, 0, 1},
        {"far up", {{0, -350}, {0, -700}}, 600, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scrollView->setContentOffset(CGPointZero);
        topLog->upInside = topLog->cancelled = 0;
        drag(onTop, c.moves);
        EXPECT_EQ(scrollView->contentOffset(), CGPointMake(0, c.offset)) << text(scrollView->contentOffset());
        EXPECT_EQ(topLog->upInside, c.upInside);
        EXPECT_EQ(topLog->cancelled, c.cancelled);
        EXPECT_FALSE(top->isHighlighted());
    }
}

TEST_F(ScrollViewTouches, WhatLayBeyondTheViewIsTappableOnceScrolledIntoIt) {
    const CGPoint nearBottom = CGPointMake(160, 390);  // content y 350: nothing there at first
    EXPECT_EQ(window->hitTest(nearBottom, nullptr), scrollView.get());
    drag(CGPointMake(160, 420), {{0, -300}});
    drag(CGPointMake(160, 420), {{0, -300}});
    ASSERT_EQ(scrollView->contentOffset(), CGPointMake(0, 600));
    // The far control now shows at window y 340 to 440, and nothing is hit outside the view.
    EXPECT_EQ(window->hitTest(nearBottom, nullptr), far);
    EXPECT_EQ(window->hitTest(CGPointMake(160, 460), nullptr), window.get());
    EXPECT_EQ(far->convertPoint(CGPointMake(0, 0), nullptr), CGPointMake(0, 340));
    drag(nearBottom, {});
    EXPECT_EQ(farLog->upInside, 1);
    EXPECT_EQ(topLog->upInside, 0);
}

TEST_F(ScrollViewTouches, TheWheelScrollsTheInnermostScrollViewThatCanStillMove) {
    // 100 points of a 160-point strip, at window y 240 to 340 while the outer view is at its top.
    Ref<UIScrollView> inner = adopt(UIScrollView::alloc()->initWithFrame(CGRectMake(20, 200, 280, 100)));
    inner->setContentSize(CGSizeMake(280, 160));
    scrollView->addSubview(inner);
    struct Step {
        const char* name;
        CGPoint at;
        CGFloat dy;
        bool found;
        CGFloat innerOffset, outerOffset;
    } steps[] = {
        {"over the strip", CGPointMake(160, 290), 50, true, 50, 0},
        {"to the strip's end", CGPointMake(160, 290), 50, true, 60, 0},
        {"the strip at its end passes it out", CGPointMake(160, 290), 50, true, 60, 50},
        {"beside the strip", CGPointMake(5, 290), -20, true, 60, 30},
        {"outside any scroll view", CGPointMake(160, 20), 50, false, 60, 30},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(window->scrollWheel(s.at, CGPointMake(0, s.dy)), s.found);
        EXPECT_EQ(inner->contentOffset(), CGPointMake(0, s.innerOffset)) << text(inner->contentOffset());
        EXPECT_EQ(scrollView->contentOffset(), CGPointMake(0, s.outerOffset)) << text(scrollView->contentOffset());
    }
}

}  // namespace
