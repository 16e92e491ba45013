/*
 * Sets up the views and recognisers for the gesture tests, turns poses into finger touches and
 * logs what the recognisers report. A pinch or rotation becomes a list of poses, twoFingers sends
 * these as single touches to the shared application, and the recognisers call back into the log
 * through "handle:". Tests then read the log per recogniser, as all three report to the same one.
 */
#include "GestureFixture.h"

#include <cmath>

#include "platform/runtime/methods.h"

KT8_OBJC_CLASS_IMPL(GestureLog, NSObject)
KT8_OBJC_METHOD(GestureLog, handle, "handle:")
KT8_OBJC_METHOD(GestureLog, touchUpInside, "touchUpInside:")
KT8_OBJC_METHOD(GestureLog, touchCancel, "touchCancel:")

void GestureLog::handle(id sender) {
    // Senders that are not recognisers fail the test here, and the assertion returns before
    // anything is logged.
    auto* recognizer = dynamic_cast<UIGestureRecognizer*>(sender);
    ASSERT_NE(recognizer, nullptr);
    // Starts from neutral values, so a pan's step reads scale 1 and rotation 0. Values are copied
    // now because the recogniser's own state and totals are reset once the fingers lift.
    GestureStep step{recognizer, recognizer->state(), CGPointZero, 1, 0};
    if (auto* p = dynamic_cast<UIPanGestureRecognizer*>(recognizer)) step.translation = p->translationInView(reference);
    if (auto* p = dynamic_cast<UIPinchGestureRecognizer*>(recognizer)) step.scale = p->scale();
    if (auto* r = dynamic_cast<UIRotationGestureRecognizer*>(recognizer)) step.rotation = r->rotation();
    steps.push_back(step);
}

// Matches by pointer and keeps the order in which the steps arrived.
std::vector<GestureStep> GestureLog::stepsOf(const UIGestureRecognizer* recognizer) const {
    std::vector<GestureStep> out;
    for (const GestureStep& s : steps)
        if (s.sender == recognizer) out.push_back(s);
    return out;
}

std::vector<NSInteger> GestureLog::statesOf(const UIGestureRecognizer* recognizer) const {
    std::vector<NSInteger> out;
    for (const GestureStep& s : stepsOf(recognizer)) out.push_back(s.state);
    return out;
}

CGPoint pointAt(double x, double y) { return CGPointMake(CGFloat(x), CGFloat(y)); }

void GestureTest::SetUp() {
    window = adopt(static_cast<UIWindow*>(UIWindow::alloc()->initWithFrame(CGRectMake(0, 0, 320, 480))));
    window->makeKeyAndVisible();
    cropView = adopt(UIView::alloc()->initWithFrame(CGRectMake(20, 40, 280, 280)));
    imageView = adopt(UIView::alloc()->initWithFrame(CGRectMake(40, 40, 200, 200)));
    imageView->setUserInteractionEnabled(YES);
    window->addSubview(cropView);
    cropView->addSubview(imageView);

    log = adopt(GestureLog::alloc());
    // A plain pointer that the log does not own: the crop view has to live as long as steps are
    // being logged.
    log->reference = cropView.get();
    SEL handle = sel_registerName("handle:");
    rotationRecognizer = adopt(static_cast<UIRotationGestureRecognizer*>(
        UIRotationGestureRecognizer::alloc()->initWithTarget(log.get(), handle)));
    pinchRecognizer = adopt(
        static_cast<UIPinchGestureRecognizer*>(UIPinchGestureRecognizer::alloc()->initWithTarget(log.get(), handle)));
    panRecognizer =
        adopt(static_cast<UIPanGestureRecognizer*>(UIPanGestureRecognizer::alloc()->initWithTarget(log.get(), handle)));
    // Limiting the pan to exactly one finger leaves two-finger gestures to the pinch and the
    // rotation.
    panRecognizer->setMinimumNumberOfTouches(1);
    panRecognizer->setMaximumNumberOfTouches(1);
    imageView->addGestureRecognizer(rotationRecognizer);
    imageView->addGestureRecognizer(pinchRecognizer);
    imageView->addGestureRecognizer(panRecognizer);
}

void GestureTest::TearDown() {
    // A failed test may leave fingers down; the application outlives the test.
    for (int finger = 0; finger < 4; ++finger) cancel(finger, CGPointZero);
    // The application is shared between tests and must not keep this test's window as its key
    // window.
    UIApplication::sharedApplication()->setKeyWindow(nullptr);
}

CGPoint GestureTest::fingerAt(CGPoint centre, Pose pose, int finger) {
    // With centre (160, 180), radius 40 and angle 0, finger 0 is at (120, 180) and finger 1 at
    // (200, 180).
    const double r = finger ? pose.radius : -pose.radius;
    return pointAt(centre.x + r * std::cos(pose.angle), centre.y + r * std::sin(pose.angle));
}

// `poses` must not be empty. Each later pose gives two moves, so the distance changes in halves:
// from radius 40 to 50 it goes 80, 90, 100.
void GestureTest::twoFingers(CGPoint centre, const std::vector<Pose>& poses, bool lift) {
    down(0, fingerAt(centre, poses.front(), 0));
    down(1, fingerAt(centre, poses.front(), 1));
    for (std::size_t i = 1; i < poses.size(); ++i) {
        move(0, fingerAt(centre, poses[i], 0));
        move(1, fingerAt(centre, poses[i], 1));
    }
    if (!lift) return;
    up(0, fingerAt(centre, poses.back(), 0));
    up(1, fingerAt(centre, poses.back(), 1));
}

void GestureTest::pinch(CGPoint centre, double radius, double scale, int steps, bool lift) {
    std::vector<Pose> poses;
    // Both ends are included: radius 40, scale 1.5 and 2 steps give 40, 50, 60. `steps` divides,
    // so it must be at least 1.
    for (int i = 0; i <= steps; ++i) poses.push_back({radius * (1 + (scale - 1) * i / steps), 0});
    twoFingers(centre, poses, lift);
}

void GestureTest::rotate(CGPoint centre, double radius, double startAngle, double radians, int steps, bool lift) {
    std::vector<Pose> poses;
    // With y pointing down, positive radians turn clockwise on the screen. A turn of 0.5 from 0 in
    // 2 steps gives angles 0, 0.25, 0.5.
    for (int i = 0; i <= steps; ++i) poses.push_back({radius, startAngle + radians * i / steps});
    twoFingers(centre, poses, lift);
}
