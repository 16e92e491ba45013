/*
 * Builds a fixed window of views for the front-end tests and keeps what touches did to them.
 * Controls count taps and then call their onTap, which is how the two tabs recolour the page and
 * the alert comes up and goes away; the page stores a sample for each touch reported to it. The
 * window owns the view tree, and TestScreen holds raw pointers into it, so those are valid only
 * while the window and the views live.
 */
#include "tests/frontends/TestScreen.h"

#include "platform/runtime/methods.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

namespace kt8::test {

KT8_OBJC_CLASS_IMPL(TestControl, UIControl)
KT8_OBJC_CLASS_IMPL(TouchRecorder, UIView)

void TestControl::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesEnded(touches, event);
    // An empty set has no front element to read.
    if (touches.empty()) return;
    lastTouch = touches.front()->locationInView(this);
    // A finger lifted outside the control has already updated lastTouch, but it counts no tap and
    // does not call onTap.
    if (!pointInside(lastTouch, nullptr)) return;
    ++taps;
    if (onTap) onTap();
}

void TouchRecorder::record(const UITouchSet& touches) {
    // The touch pointer serves only as the finger's identity; phase and point are copied at once
    // because a touch changes as the finger moves on.
    for (const auto& touch : touches) samples.push_back({touch, touch->phase(), touch->locationInView(nullptr)});
}

std::vector<CGPoint> TouchRecorder::firstPoints() const {
    std::vector<CGPoint> points;
    // Samples lie in the order they were reported, so the points come out in the order the fingers
    // came down.
    for (const Sample& s : samples)
        if (s.phase == UITouchPhaseBegan) points.push_back(s.point);
    return points;
}

std::vector<CGPoint> TouchRecorder::lastPoints() const {
    std::vector<CGPoint> points;
    for (const Sample& s : samples)
        if (s.phase == UITouchPhaseEnded) points.push_back(s.point);
    return points;
}

namespace {

// Shows words through the runtime's `text`, as a label does.
class Caption : public UIView {
    KT8_OBJC_CLASS(Caption)
public:
    NSString* text() const { return "Hello"_ns; }
};
KT8_OBJC_CLASS_IMPL(Caption, UIView)
KT8_OBJC_METHOD(Caption, text, "text")

// The platform's alert class when it is there; otherwise a stand-in with its name, so that the
// fixture's alert is found the way a real one is.
struct AlertClass {
    static Class classObject() {
        // The function-local static makes the registration happen once, and later calls answer the
        // same class.
        static const Class cls = kt8_registerClass("UIAlertView", UIView::classObject(), nullptr);
        return cls;
    }
};

class TestAlert : public UIView {
    KT8_OBJC_CLASS(TestAlert)
public:
    NSString* title() const { return "Saved"_ns; }
};
// The runtime parent is AlertClass, while the C++ base is UIView.
KT8_OBJC_CLASS_IMPL(TestAlert, AlertClass)
KT8_OBJC_METHOD(TestAlert, title, "title")

UIColor* rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0f, g / 255.0f, b / 255.0f, 1); }

template <class View>
View* add(UIView* parent, CGRect frame, const char* title, UIColor* colour) {
    View* view = View::alloc();
    view->initWithFrame(frame);
    if (title) view->setAccessibilityLabel(NSString::stringWithUTF8String(title));
    view->setBackgroundColor(colour);
    parent->addSubview(view);
    // The parent retains the view in addSubview, so this gives up the reference from alloc and
    // leaves the parent as owner. The returned pointer is good only while the view stays in the
    // tree.
    view->release();
    return view;
}

}  // namespace

TestScreen buildTestScreen() {
    // Autoreleased colours and strings made while building go when this returns; the window lives
    // on through the reference in `s`.
    NSAutoreleasePool pool;
    TestScreen s;
    s.window = adopt(UIWindow::alloc());
    s.window->initWithFrame(UIScreen::mainScreen()->bounds());
    s.window->setBackgroundColor(UIColor::whiteColor());
    UIWindow* w = s.window.get();

    // Added first, so every later sibling lies above it. It ends at y 519, where the two tabs
    // begin and run on to 568.
    s.page = add<TouchRecorder>(w, CGRectMake(0, 0, 320, 519), nullptr, rgb(200, 220, 255));
    s.tapMe = add<TestControl>(w, CGRectMake(20, 40, 130, 44), "Tap me", rgb(40, 120, 40));
    TestControl* alertMe = add<TestControl>(w, CGRectMake(170, 40, 130, 44), "Alert me", rgb(200, 60, 60));
    s.twinBelow = add<TestControl>(w, CGRectMake(20, 100, 130, 44), "Twin", rgb(90, 90, 200));
    // Covers the lower twin where they overlap, x 60 to 150 and y 110 to 144; both have the same
    // title, so only the place tells them apart.
    s.twinAbove = add<TestControl>(w, CGRectMake(60, 110, 130, 44), "Twin", rgb(60, 60, 160));
    add<TestControl>(w, CGRectMake(20, 170, 130, 44), "Ghost", rgb(0, 0, 0))->setHidden(YES);
    UIView* folded = add<UIView>(w, CGRectMake(20, 360, 130, 60), nullptr, nullptr);
    // Only the container is hidden: "Shy" has no hidden flag of its own and is out of sight
    // through its parent.
    folded->setHidden(YES);
    add<TestControl>(folded, CGRectMake(10, 10, 100, 40), "Shy", rgb(0, 0, 0));
    UIView* box = add<UIView>(w, CGRectMake(170, 360, 130, 60), nullptr, rgb(230, 230, 230));
    s.nested = add<TestControl>(box, CGRectMake(10, 10, 100, 40), "Nested", rgb(120, 80, 30));
    add<TestControl>(w, CGRectMake(400, 40, 50, 44), "Offscreen", rgb(0, 0, 0));
    add<Caption>(w, CGRectMake(170, 170, 130, 30), nullptr, nullptr);
    s.scroller = add<UIScrollView>(w, CGRectMake(240, 210, 70, 140), nullptr, rgb(230, 200, 250));
    s.scroller->setContentSize(CGSizeMake(70, 400));
    add<UIView>(s.scroller, CGRectMake(0, 0, 70, 140), nullptr, rgb(250, 230, 120));
    // The scroller shows content y 0 to 140 at first, and this one spans 300 to 340.
    s.deep = add<TestControl>(s.scroller, CGRectMake(5, 300, 60, 40), "Deep", rgb(30, 150, 150));
    s.level = add<TestControl>(w, CGRectMake(20, 440, 280, 30), "Level", rgb(150, 150, 150));
    s.level->setAccessibilityTraits(UIAccessibilityTraitAdjustable);
    TestControl* first = add<TestControl>(w, CGRectMake(0, 519, 160, 49), "First", rgb(250, 250, 250));
    s.second = add<TestControl>(w, CGRectMake(160, 519, 160, 49), "Second", rgb(180, 180, 180));

    TouchRecorder* page = s.page;
    TestControl* second = s.second;
    // The copies are of the local pointers, since `s` itself is gone from this function by the
    // time a tap arrives.
    first->onTap = [=] {
        page->setBackgroundColor(rgb(200, 220, 255));
        first->setBackgroundColor(rgb(250, 250, 250));
        second->setBackgroundColor(rgb(180, 180, 180));
    };
    second->onTap = [=] {
        page->setBackgroundColor(rgb(255, 200, 120));
        first->setBackgroundColor(rgb(180, 180, 180));
        second->setBackgroundColor(rgb(250, 250, 250));
    };
    alertMe->onTap = [w] {
        UIView* alert = add<TestAlert>(w, CGRectMake(40, 200, 240, 120), nullptr, rgb(245, 245, 245));
        TestControl* ok = add<TestControl>(alert, CGRectMake(20, 70, 200, 40), "OK", rgb(60, 120, 220));
        // Dismissing on the next turn, as alerts do, keeps the button alive through its own action.
        ok->onTap = [alert] {
            UIApplication::sharedApplication()->performOnMainThread(
                [keep = Ref<UIView>(alert)] { keep->removeFromSuperview(); });
        };
    };
    w->makeKeyAndVisible();
    return s;
}

}  // namespace kt8::test
