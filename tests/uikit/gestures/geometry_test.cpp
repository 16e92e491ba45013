// Affine transforms in the order the platform composes them, and the text form of sizes.
#include <gtest/gtest.h>

#include <numbers>

#include "platform/uikit/UIGeometry.h"

namespace {

// Leaves room for rounding: a quarter turn held in a CGFloat is not exact, so its cosine is not
// quite 0.
constexpr CGFloat kTolerance = 1e-4f;

void expectNear(CGPoint actual, CGPoint expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

const CGFloat kQuarterTurn = static_cast<CGFloat>(std::numbers::pi / 2);

}  // namespace

TEST(AffineTransform, ConcatAppliesTheFirstThenTheSecond) {
    const CGAffineTransform shift = CGAffineTransformMakeTranslation(10, 0);
    const CGAffineTransform twice = CGAffineTransformMakeScale(2, 2);
    // Shift first: (1, 1) goes to (11, 1), then doubles to (22, 2). The other order doubles to (2,
    // 2) and then shifts to (12, 2).
    expectNear(CGPointApplyAffineTransform(CGPointMake(1, 1), CGAffineTransformConcat(shift, twice)),
               CGPointMake(22, 2));
    expectNear(CGPointApplyAffineTransform(CGPointMake(1, 1), CGAffineTransformConcat(twice, shift)),
               CGPointMake(12, 2));
}

TEST(AffineTransform, AddedStepsActBeforeTheTransformSoFar) {
    const CGAffineTransform shift = CGAffineTransformMakeTranslation(10, 0);
    const CGPoint p = CGPointMake(1, 1);
    // The scale acts first although it was added last: (1, 1) becomes (3, 3), then shifts to (13,
    // 3).
    expectNear(CGPointApplyAffineTransform(p, CGAffineTransformScale(shift, 3, 3)), CGPointMake(13, 3));
    // The quarter turn takes (1, 1) to (-1, 1), and the shift brings it to (9, 1).
    expectNear(CGPointApplyAffineTransform(p, CGAffineTransformRotate(shift, kQuarterTurn)), CGPointMake(9, 1));
    // The added 5 is itself doubled: (1, 1) goes to (6, 1), then (12, 2).
    expectNear(CGPointApplyAffineTransform(p, CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 2), 5, 0)),
               CGPointMake(12, 2));
}

TEST(AffineTransform, ARotatedRectangleMapsToItsBoundingBox) {
    // The corner (4, 0) lands on (0, 4) and (0, 2) on (-2, 0), so the origin moves left and width
    // and height swap.
    const CGRect box = CGRectApplyAffineTransform(CGRectMake(0, 0, 4, 2), CGAffineTransformMakeRotation(kQuarterTurn));
    expectNear(box.origin, CGPointMake(-2, 0));
    EXPECT_NEAR(box.size.width, 2, kTolerance);
    EXPECT_NEAR(box.size.height, 4, kTolerance);

    const CGFloat diagonal = static_cast<CGFloat>(std::numbers::sqrt2);
    const CGRect eighth =
        CGRectApplyAffineTransform(CGRectMake(0, 0, 1, 1), CGAffineTransformMakeRotation(kQuarterTurn / 2));
    // At an eighth of a turn the unit square stands on its corner: it reaches half a diagonal to
    // either side and a full diagonal up the y axis.
    expectNear(eighth.origin, CGPointMake(-diagonal / 2, 0));
    EXPECT_NEAR(eighth.size.width, diagonal, kTolerance);
    EXPECT_NEAR(eighth.size.height, diagonal, kTolerance);
}

TEST(AffineTransform, InvertUndoesAndLeavesASingularTransformUnchanged) {
    // Mixes unequal scales, a shift and a turn, so an inverse that misses one of them does not
    // return to (4, 9).
    const CGAffineTransform t = CGAffineTransformRotate(CGAffineTransformMake(2, 0, 0, 3, 5, -7), 0.3f);
    expectNear(
        CGPointApplyAffineTransform(CGPointApplyAffineTransform(CGPointMake(4, 9), t), CGAffineTransformInvert(t)),
        CGPointMake(4, 9));

    // Both have a determinant of 0. In the second it comes from 1 * 4 - 2 * 2, with no zero among
    // those four entries to give it away.
    const CGAffineTransform singular[] = {CGAffineTransformMake(0, 0, 0, 1, 3, 4),
                                          CGAffineTransformMake(1, 2, 2, 4, 0, 0)};
    for (const CGAffineTransform& s : singular) {
        EXPECT_FALSE(CGAffineTransformIsInvertible(s));
        EXPECT_EQ(CGAffineTransformInvert(s), s);
    }
}

TEST(SizeText, WholeAndFractionalSizes) {
    // The strings come back autoreleased, and these tests have no fixture to provide a pool.
    NSAutoreleasePool pool;
    const struct {
        CGSize size;
        const char* text;
    } cases[] = {
        {CGSizeMake(320, 216), "{320, 216}"},
        {CGSizeMake(0.5, 1.25), "{0.5, 1.25}"},
        {CGSizeMake(0, 0), "{0, 0}"},
        {CGSizeMake(-768, 264), "{-768, 264}"},
    };
    // Whole numbers print without a decimal point and fractions without trailing zeros.
    for (const auto& c : cases) EXPECT_EQ(NSStringFromCGSize(c.size)->string(), c.text);
    // A rectangle nests two such pairs, origin first and then size.
    EXPECT_EQ(NSStringFromCGRect(CGRectMake(0, 0, 320, 216))->string(), "{{0, 0}, {320, 216}}");
}
