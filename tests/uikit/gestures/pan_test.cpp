// A one-finger pan on the image view: when it begins, what it reports at each step, and the
// fingers it leaves out.
#include <numbers>

#include "GestureFixture.h"

namespace {

// Scripted finger moves go through the fixture's recognizers, and the state and translation logged
// at each step are compared with tables worked out by hand. Most expectations are read from the
// log after the finger lifts; the translation can also be asked of the recognizer in mid-gesture,
// where it depends on the view that asks. The cases in a table share one set of recognizers, so
// each must lift its finger before the next begins.
constexpr double kTolerance = 1e-4;
const CGPoint kStart = CGPointMake(100, 150);  // on the image view

CGPoint offset(CGPoint p, double dx, double dy) { return pointAt(p.x + dx, p.y + dy); }

using Pan = GestureTest;

TEST_F(Pan, BeginsPastTheThresholdAndReportsTheWholeMovementAtEveryStep) {
    struct Expected {
        // 1 is began, 2 changed and 3 ended.
        NSInteger state;
        double x, y;
    };
    struct Case {
        const char* name;
        std::vector<CGPoint> moves;  // offsets from the start; the finger lifts at the last
        // Distance decides, not either axis: (7, 7) is 9.9 points and does not begin, (8, 8) is
        // 11.3 and does. The first step reports all 12 points of the straight case, not what
        // exceeds the threshold. Lifting adds a step that repeats the last translation.
        std::vector<Expected> steps;
    } cases[] = {
        {"straight", {{4, 0}, {8, 0}, {12, 0}, {16, 0}}, {{1, 12, 0}, {2, 16, 0}, {3, 16, 0}}},
        {"diagonal just short, then past", {{7, 7}, {8, 8}}, {{1, 8, 8}, {3, 8, 8}}},
        {"there and back", {{0, 12}, {0, -3}}, {{1, 0, 12}, {2, 0, -3}, {3, 0, -3}}},
        {"never far enough", {{5, 0}, {9, 0}, {0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the cases, so steps left from the last one would be counted here.
        log->steps.clear();
        down(0, kStart);
        for (CGPoint m : c.moves) move(0, offset(kStart, m.x, m.y));
        up(0, offset(kStart, c.moves.back().x, c.moves.back().y));

        const auto steps = log->stepsOf(panRecognizer);
        ASSERT_EQ(steps.size(), c.steps.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(steps[i].state, c.steps[i].state);
            EXPECT_NEAR(steps[i].translation.x, c.steps[i].x, kTolerance);
            EXPECT_NEAR(steps[i].translation.y, c.steps[i].y, kTolerance);
        }
        EXPECT_TRUE(log->stepsOf(pinchRecognizer).empty());
        EXPECT_TRUE(log->stepsOf(rotationRecognizer).empty());
    }
}

// The view's transform applies but its position must not: converted as a point, the movement would
// also pick up the view's place at (0, 400).
TEST_F(Pan, TranslationIsAVectorInTheAskingViewsCoordinates) {
    Ref<UIView> reference = adopt(UIView::alloc()->initWithFrame(CGRectMake(0, 400, 40, 40)));  // away from the finger
    window->addSubview(reference);
    struct Case {
        const char* name;
        CGAffineTransform transform;
        // At double size 16 screen points are 8 of the view's. After a quarter turn the view's x
        // axis points down the screen, so a move to the right runs along its negative y.
        CGPoint expected;  // for 16 points to the right on the screen
        CGPoint onScreen;  // for (5, 0) in the view
    } cases[] = {
        {"plain", CGAffineTransformIdentity, CGPointMake(16, 0), CGPointMake(5, 0)},
        {"doubled", CGAffineTransformMakeScale(2, 2), CGPointMake(8, 0), CGPointMake(10, 0)},
        {"quarter turn", CGAffineTransformMakeRotation(CGFloat(std::numbers::pi / 2)), CGPointMake(0, -16),
         CGPointMake(0, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reference->setTransform(c.transform);
        down(0, kStart);
        // 16 points in one move are past the threshold, so the pan is under way when it is asked.
        move(0, offset(kStart, 16, 0));
        const CGPoint t = panRecognizer->translationInView(reference);
        EXPECT_NEAR(t.x, c.expected.x, kTolerance);
        EXPECT_NEAR(t.y, c.expected.y, kTolerance);
        // Set in one view, it reads back there, and on the screen as that view maps it.
        panRecognizer->setTranslation(CGPointMake(5, 0), reference);
        const CGPoint set = panRecognizer->translationInView(reference);
        EXPECT_NEAR(set.x, 5, kTolerance);
        EXPECT_NEAR(set.y, 0, kTolerance);
        const CGPoint onScreen = panRecognizer->translationInView(nullptr);
        EXPECT_NEAR(onScreen.x, c.onScreen.x, kTolerance);
        EXPECT_NEAR(onScreen.y, c.onScreen.y, kTolerance);
        up(0, offset(kStart, 16, 0));
    }
}

TEST_F(Pan, GoesOnFromASetTranslation) {
    down(0, kStart);
    move(0, offset(kStart, 12, 0));
    // Later movement counts from the point where this is set: from (12, 0) to (16, 3) gives (4,
    // 3). Setting it logs no step, hence three in all.
    panRecognizer->setTranslation(CGPointZero, cropView);
    move(0, offset(kStart, 16, 3));
    up(0, offset(kStart, 16, 3));
    const auto steps = log->stepsOf(panRecognizer);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NEAR(steps[1].translation.x, 4, kTolerance);
    EXPECT_NEAR(steps[1].translation.y, 3, kTolerance);
}

TEST_F(Pan, ASecondFingerIsNoPartOfAOneFingerPanUnderWay) {
    down(0, kStart);
    move(0, offset(kStart, 12, 0));
    down(1, CGPointMake(200, 200));
    // This finger moves 40 points down while the first stays level, so averaging the two would
    // show as a y other than 0 in the steps below.
    move(1, CGPointMake(230, 240));
    move(0, offset(kStart, 16, 0));
    up(1, CGPointMake(230, 240));
    move(0, offset(kStart, 20, 0));
    EXPECT_EQ(panRecognizer->numberOfTouches(), 1u);
    up(0, offset(kStart, 20, 0));

    EXPECT_EQ(log->statesOf(panRecognizer), (std::vector<NSInteger>{1, 2, 2, 3}));
    const auto steps = log->stepsOf(panRecognizer);
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].translation.y, 0) << i;
    EXPECT_NEAR(steps.back().translation.x, 20, kTolerance);
    // The pan holds the gesture: the two fingers never make a pinch or a rotation.
    EXPECT_TRUE(log->stepsOf(pinchRecognizer).empty());
    EXPECT_TRUE(log->stepsOf(rotationRecognizer).empty());
}

}  // namespace
