// The geometry touches rely on: frames of transformed views, hit testing and point conversion
// through transformed ancestors, and autoresizing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/uikit/UIWindow.h"

namespace {

// These tests place views by frame and transform and compare the resulting geometry with values
// worked out by hand. A transform acts about a view's centre and leaves its bounds alone, so the
// frame is derived from both, and converting a point from the window has to undo the transform of
// each ancestor on the way. The order of setup matters: a frame is set before the transform, and a
// child is added before its parent is resized.
constexpr double kTolerance = 1e-3;

Ref<UIView> viewWithFrame(CGRect frame) { return adopt(UIView::alloc()->initWithFrame(frame)); }

// Compared part by part, so a failure names the coordinate that is off. The failure is reported at
// these lines, and the traces in the calling loops tell which case it was.
void expectRect(CGRect actual, CGRect expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, kTolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, kTolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, kTolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, kTolerance);
}

void expectPoint(CGPoint actual, CGPoint expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

TEST(ViewGeometry, FrameIsTheBoxAroundTheTransformedBoundsAboutTheCentre) {
    const CGFloat quarter = CGFloat(std::numbers::pi / 2);
    const CGFloat eighth = CGFloat(std::numbers::pi / 4);
    const CGFloat diagonal = CGFloat(150 * std::numbers::sqrt2 / 2);  // (100 + 50) at 45°
    struct Case {
        const char* name;
        CGAffineTransform transform;
        // The centre stays at (200, 100) and the box grows about it. Scaled by 2 and 3 the view is
        // 200 × 150, so its origin is (200 - 100, 100 - 75) = (100, 25). A quarter turn swaps the
        // sides to 50 × 100, which puts the origin at (175, 50).
        CGRect frame;
    } cases[] = {
        {"identity", CGAffineTransformIdentity, CGRectMake(150, 75, 100, 50)},
        {"scale", CGAffineTransformMakeScale(2, 3), CGRectMake(100, 25, 200, 150)},
        {"quarter turn", CGAffineTransformMakeRotation(quarter), CGRectMake(175, 50, 50, 100)},
        {"quarter turn and double", CGAffineTransformScale(CGAffineTransformMakeRotation(quarter), 2, 2),
         CGRectMake(150, 0, 100, 200)},
        {"eighth turn", CGAffineTransformMakeRotation(eighth),
         CGRectMake(200 - diagonal / 2, 100 - diagonal / 2, diagonal, diagonal)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for each case, so that the frame is given while the transform is still the
        // identity.
        Ref<UIView> view = viewWithFrame(CGRectMake(150, 75, 100, 50));
        view->setTransform(c.transform);
        expectRect(view->frame(), c.frame);
        EXPECT_EQ(view->bounds().size, CGSizeMake(100, 50));
        expectPoint(view->center(), CGPointMake(200, 100));
    }
}

// A window (320 × 480) holding a parent of bounds 200 × 100 centred at (160, 240), turned a
// quarter turn clockwise and halved, so it covers x 135…185, y 190…290 of the window; its
// bounds point (x, y) lands on window (160 − (y − 50) / 2, 240 + (x − 100) / 2). The child is
// the parent's top-left 40 × 20. A collapsed view (scaled to zero width) lies on top of both.
class TransformedAncestors : public ::testing::Test {
protected:
    void SetUp() override {
        window = adopt(static_cast<UIWindow*>(UIWindow::alloc()->initWithFrame(CGRectMake(0, 0, 320, 480))));
        // The frame fixes bounds of 200 × 100 and the centre (160, 240) while the view is
        // untransformed; the transform then turns and halves it about that centre.
        parent = viewWithFrame(CGRectMake(60, 190, 200, 100));
        parent->setTransform(
            CGAffineTransformScale(CGAffineTransformMakeRotation(CGFloat(std::numbers::pi / 2)), 0.5, 0.5));
        child = viewWithFrame(CGRectMake(0, 0, 40, 20));
        collapsed = viewWithFrame(CGRectMake(100, 150, 120, 180));
        // A width of zero leaves a transform with no inverse. Before it is applied the view's
        // frame covers the points used in the hit tests, so a hit test that went by that frame
        // would find this view and not the expected ones.
        collapsed->setTransform(CGAffineTransformMakeScale(0, 1));
        window->addSubview(parent);
        parent->addSubview(child);
        // Added last, so it is the first candidate for a hit.
        window->addSubview(collapsed);
    }

    Ref<UIWindow> window;
    Ref<UIView> parent, child, collapsed;
};

TEST_F(TransformedAncestors, HitTestFindsTheViewUnderTheTransformedPoint) {
    struct Case {
        CGPoint windowPoint;
        UIView* hit;
        // For (145, 265) the mapping gives y = 50 + 2 × (160 - 145) = 80 and x = 100 + 2 × (265 -
        // 240) = 150. The child sits untransformed at the parent's origin, so its coordinates are
        // the same as the parent's.
        CGPoint local;  // in the hit view
    } cases[] = {
        {CGPointMake(180, 200), child, CGPointMake(20, 10)},
        {CGPointMake(184, 191), child, CGPointMake(2, 2)},
        {CGPointMake(160, 240), parent, CGPointMake(100, 50)},
        {CGPointMake(145, 265), parent, CGPointMake(150, 80)},
        // Inside the parent's untransformed frame, outside where it is drawn.
        {CGPointMake(100, 240), window, CGPointMake(100, 240)},
        {CGPointMake(160, 185), window, CGPointMake(160, 185)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowPoint.x << "," << c.windowPoint.y);
        EXPECT_EQ(window->hitTest(c.windowPoint, nullptr), c.hit);
        expectPoint(c.hit->convertPointFromWindow(c.windowPoint), c.local);
        // The way back must land on the same window point, which catches a conversion that is
        // wrong in one direction alone.
        expectPoint(c.hit->convertPoint(c.local, nullptr), c.windowPoint);
    }
}

TEST_F(TransformedAncestors, PointsConvertBetweenViewsThroughTheirAncestors) {
    // The numbers stay the same because the child has no offset or transform of its own within the
    // parent.
    expectPoint(child->convertPoint(CGPointMake(20, 10), parent), CGPointMake(20, 10));
    // The collapsed view's superview is the window, so this goes through the parent's turn: (160 -
    // (10 - 50) / 2, 240 + (20 - 100) / 2) = (180, 200).
    expectPoint(child->convertPoint(CGPointMake(20, 10), collapsed->superview()), CGPointMake(180, 200));
    expectPoint(parent->convertPointFromView(CGPointMake(180, 200), window), CGPointMake(20, 10));
    // Along the child's x axis is down the window, at half the length.
    const CGRect inWindow = child->convertRect(CGRectMake(0, 0, 40, 20), nullptr);
    // The corners (0, 0) and (40, 20) land on (185, 190) and (175, 210). The box around them takes
    // its width from the child's height and its height from the child's width.
    expectRect(inWindow, CGRectMake(175, 190, 10, 20));
}

TEST_F(TransformedAncestors, ACollapsedViewHasNoPointsAndIsNeverHit) {
    // This is the collapsed view's own centre, on the line it is drawn as, and still the parent
    // below it is found.
    EXPECT_EQ(window->hitTest(CGPointMake(160, 240), nullptr), parent);
    const CGPoint p = collapsed->convertPointFromWindow(CGPointMake(160, 240));
    // Both coordinates are NaN, though only the width is collapsed: the conversion gives up on the
    // point as a whole.
    EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y));
}

TEST(ViewGeometry, AutoresizingSharesTheChangeAmongFlexibleParts) {
    // Flexible right and bottom margins share the change with the size in proportion to their lengths.
    constexpr NSUInteger kFlexibleSize = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    constexpr NSUInteger kFlexibleSizeAndFarMargins =
        kFlexibleSize | UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin;
    struct Case {
        NSUInteger mask;
        CGSize oldSize, newSize;
        CGRect frame, expected;
    } cases[] = {
        {kFlexibleSize, CGSizeMake(300, 400), CGSizeMake(400, 600), CGRectMake(10, 20, 100, 200),
         CGRectMake(10, 20, 200, 400)},
        {kFlexibleSize, CGSizeMake(300, 400), CGSizeMake(250, 300), CGRectMake(10, 20, 100, 200),
         CGRectMake(10, 20, 50, 100)},
        {kFlexibleSizeAndFarMargins, CGSizeMake(210, 300), CGSizeMake(310, 440), CGRectMake(10, 20, 100, 200),
         CGRectMake(10, 20, 150, 300)},
        {kFlexibleSizeAndFarMargins, CGSizeMake(210, 300), CGSizeMake(110, 160), CGRectMake(10, 20, 100, 200),
         CGRectMake(10, 20, 50, 100)},
        {UIViewAutoresizingNone, CGSizeMake(210, 300), CGSizeMake(110, 160), CGRectMake(10, 20, 100, 200),
         CGRectMake(10, 20, 100, 200)},
        // Fixed size between two flexible margins: the margins alone share the change, by length.
        {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
             UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin,
         CGSizeMake(200, 100), CGSizeMake(500, 40), CGRectMake(20, 10, 100, 40), CGRectMake(80, 0, 100, 40)},
        // A bar at the bottom of an upright phone turned: full width, its height kept, its top moved.
        {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin, CGSizeMake(320, 568),
         CGSizeMake(568, 320), CGRectMake(0, 519, 320, 49), CGRectMake(0, 271, 568, 49)},
        // A screen below a bar, turned: its fixed top margin kept, the height taking the whole change.
        {kFlexibleSize, CGSizeMake(320, 519), CGSizeMake(568, 271), CGRectMake(0, 64, 320, 455),
         CGRectMake(0, 64, 568, 207)},
        // All three parts flexible: each grows by its share of the present length.
        {UIViewAutoresizingFlexibleLeftMargin | kFlexibleSizeAndFarMargins | UIViewAutoresizingFlexibleTopMargin,
         CGSizeMake(200, 100), CGSizeMake(400, 50), CGRectMake(10, 20, 100, 40), CGRectMake(20, 10, 200, 20)},
        // Only the flexible parts count: a flexible width beside a fixed left margin and a flexible
        // right one shares with the right margin alone.
        {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin, CGSizeMake(200, 100),
         CGSizeMake(300, 100), CGRectMake(50, 0, 100, 100), CGRectMake(50, 0, 166.66667f, 100)},
        // Flexible parts that all have no length share the change evenly.
        {kFlexibleSizeAndFarMargins, CGSizeMake(0, 0), CGSizeMake(100, 60), CGRectMake(0, 0, 0, 0),
         CGRectMake(0, 0, 50, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " to " << c.newSize.width << "x" << c.newSize.height);
        Ref<UIView> parent = viewWithFrame(CGRectMake(0, 0, c.oldSize.width, c.oldSize.height));
        Ref<UIView> child = viewWithFrame(c.frame);
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(CGRectMake(0, 0, c.newSize.width, c.newSize.height));
        expectRect(child->frame(), c.expected);
    }
}

}  // namespace
