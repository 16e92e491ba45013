#pragma once
// A window holding a crop view with an image view that carries rotation, pinch and a one-finger
// pan, as the settings app sets them up, and a log of every step their handler hears.
#include <gtest/gtest.h>

#include <vector>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"

struct GestureStep {
    const UIGestureRecognizer* sender;
    NSInteger state;
    CGPoint translation;  // in the log's reference view, for a pan
    CGFloat scale;        // for a pinch
    CGFloat rotation;     // for a rotation
};

class GestureLog : public NSObject {
    KT8_OBJC_CLASS(GestureLog)
public:
    // Action of the recognisers ("handle:").
    void handle(id sender);
    // Actions of controls ("touchUpInside:", "touchCancel:").
    void touchUpInside(id) { ++upInside; }
    void touchCancel(id) { ++cancelled; }

    std::vector<GestureStep> stepsOf(const UIGestureRecognizer* recognizer) const;
    std::vector<NSInteger> statesOf(const UIGestureRecognizer* recognizer) const;

    const UIView* reference = nullptr;
    std::vector<GestureStep> steps;
    int upInside = 0;
    int cancelled = 0;
};

CGPoint pointAt(double x, double y);

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void down(int finger, CGPoint p) { UIApplication::sharedApplication()->touch(finger, UITouchPhaseBegan, p); }
    static void move(int finger, CGPoint p) { UIApplication::sharedApplication()->touch(finger, UITouchPhaseMoved, p); }
    static void up(int finger, CGPoint p) { UIApplication::sharedApplication()->touch(finger, UITouchPhaseEnded, p); }
    static void cancel(int finger, CGPoint p) {
        UIApplication::sharedApplication()->touch(finger, UITouchPhaseCancelled, p);
    }

    // Finger 1 at `radius` from `centre` in the direction `angle`, finger 0 opposite it.
    struct Pose {
        double radius, angle;
    };
    // Two fingers come down at the first pose and move through the others, one finger at a time
    // as a front end reports them; they lift at the last unless `lift` is false.
    void twoFingers(CGPoint centre, const std::vector<Pose>& poses, bool lift = true);
    // Fingers moving radially from `radius` to `scale` times it in `steps` steps.
    void pinch(CGPoint centre, double radius, double scale, int steps, bool lift = true);
    // Fingers at constant distance turning from `startAngle` by `radians` in `steps` steps.
    void rotate(CGPoint centre, double radius, double startAngle, double radians, int steps, bool lift = true);
    static CGPoint fingerAt(CGPoint centre, Pose pose, int finger);

    Ref<UIWindow> window;
    Ref<UIView> cropView;   // frame (20, 40, 280, 280) in the window
    Ref<UIView> imageView;  // frame (40, 40, 200, 200) in the crop view: window (60, 80)–(260, 280)
    Ref<UIRotationGestureRecognizer> rotationRecognizer;
    Ref<UIPinchGestureRecognizer> pinchRecognizer;
    Ref<UIPanGestureRecognizer> panRecognizer;
    Ref<GestureLog> log;
};
