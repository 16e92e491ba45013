// Pinch and rotation on the image view: the step each begins at, the totals they end with, and
// which one takes a two-finger gesture.
#include <numbers>

#include "GestureFixture.h"

namespace {

// Two fingers placed opposite each other about a centre are moved in small steps, one finger at a
// time, and the logged scale or rotation is checked at the first step and the last. Since each
// finger's move can itself produce a step, the expected counts are in finger moves, two to a pose.
// The tests also check that the recognizers which did not take the gesture logged nothing.
constexpr double kTolerance = 1e-4;
constexpr double kPi = std::numbers::pi;
const CGPoint kCentre = CGPointMake(160, 180);  // the image view's centre on the screen

using TwoFingers = GestureTest;

TEST_F(TwoFingers, PinchBeginsAtAFewPercentAndEndsAtTheFingersRatio) {
    struct Case {
        double scale;
        int steps;
        // The fingers start 80 points apart. Halving in 10 steps brings each finger in by 2 points
        // a step: the first move gives 78 / 80, a change of 2.5% and too little, the second 76 /
        // 80, which is enough. At 1.3 the moves add 1.2 points each, and the third, at 4.5%,
        // begins it.
        int beganAtMove;  // counting each finger's move
        double beganScale;
    } cases[] = {
        {2.0, 10, 1, 84.0 / 80},
        {0.5, 10, 2, 76.0 / 80},
        {1.3, 10, 3, 83.6 / 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        log->steps.clear();
        pinch(kCentre, 40, c.scale, c.steps);

        const auto steps = log->stepsOf(pinchRecognizer);
        // The moves from the beginning one to the last, both included, and one step for the end:
        // for 0.5 that is 20 - 2 + 1 + 1 = 20. Lifting two fingers ends the pinch once.
        ASSERT_EQ(steps.size(), std::size_t(2 * c.steps - c.beganAtMove + 2));
        EXPECT_EQ(steps.front().state, UIGestureRecognizerStateBegan);
        EXPECT_NEAR(steps.front().scale, c.beganScale, kTolerance);
        for (std::size_t i = 1; i + 1 < steps.size(); ++i)
            EXPECT_EQ(steps[i].state, UIGestureRecognizerStateChanged) << i;
        EXPECT_EQ(steps.back().state, UIGestureRecognizerStateEnded);
        EXPECT_NEAR(steps.back().scale, c.scale, kTolerance);
        EXPECT_TRUE(log->stepsOf(rotationRecognizer).empty());
        EXPECT_TRUE(log->stepsOf(panRecognizer).empty());
    }
}

TEST_F(TwoFingers, RotationEndsWithTheWholeTurnAcrossHalfTurns) {
    struct Case {
        const char* name;
        // The second and third cases carry the line between the fingers across half a turn, where
        // an angle taken from its direction jumps by 2π. The last must end at 2π, though the
        // fingers are back where they began.
        double startAngle, radians;
        int steps;
    } cases[] = {
        {"quarter turn", 0, kPi / 2, 12},
        {"through +pi", 3 * kPi / 4, kPi / 2, 12},
        {"through -pi", -3 * kPi / 4, -kPi / 2, 12},
        {"a whole turn", 0, 2 * kPi, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->steps.clear();
        rotate(kCentre, 50, c.startAngle, c.radians, c.steps);

        const auto steps = log->stepsOf(rotationRecognizer);
        ASSERT_GE(steps.size(), 2u);
        // Half a step (one finger moved) turns the line less than the threshold; a whole one more.
        EXPECT_EQ(steps.front().state, UIGestureRecognizerStateBegan);
        EXPECT_NEAR(steps.front().rotation, c.radians / c.steps, kTolerance);
        // The first of the 2 × steps finger moves logs nothing and the end adds one: 24 for a
        // quarter turn in 12 steps.
        EXPECT_EQ(steps.size(), std::size_t(2 * c.steps));
        EXPECT_EQ(steps.back().state, UIGestureRecognizerStateEnded);
        EXPECT_NEAR(steps.back().rotation, c.radians, kTolerance);
        EXPECT_TRUE(log->stepsOf(pinchRecognizer).empty());
        EXPECT_TRUE(log->stepsOf(panRecognizer).empty());
    }
}

TEST_F(TwoFingers, TheFirstToBeginTakesTheGestureAlone) {
    struct Case {
        const char* name;
        // Each pose is a distance from the centre and an angle. Going from 40 to 44 moves one
        // finger far enough for 84 / 80, so the pinch begins before any turn.
        std::vector<Pose> poses;
        UIGestureRecognizer* winner;
        UIGestureRecognizer* loser;
    } cases[] = {
        {"spread, then turn", {{40, 0}, {44, 0}, {48, 0}, {48, 0.3}, {48, 0.6}}, pinchRecognizer, rotationRecognizer},
        {"turn, then spread",
         {{40, 0}, {40, 0.3}, {40, 0.6}, {50, 0.6}, {60, 0.6}},
         rotationRecognizer,
         pinchRecognizer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->steps.clear();
        twoFingers(kCentre, c.poses, false);
        // Read while both fingers are still down; the lifts follow.
        EXPECT_EQ(c.loser->state(), UIGestureRecognizerStateFailed);
        up(0, fingerAt(kCentre, c.poses.back(), 0));
        up(1, fingerAt(kCentre, c.poses.back(), 1));

        const auto states = log->statesOf(c.winner);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.front(), UIGestureRecognizerStateBegan);
        EXPECT_EQ(states.back(), UIGestureRecognizerStateEnded);
        EXPECT_TRUE(log->stepsOf(c.loser).empty());
        EXPECT_TRUE(log->stepsOf(panRecognizer).empty());
    }
}

}  // namespace
