#pragma once
// A small app screen for the front-end tests: titled controls that count their taps, a caption,
// hidden and off-screen elements, two overlapping twins, an alert, a slider-like strip, a scroll
// view holding an element below its shown part, two tabs that recolour the page, and a page that
// records every finger.
#include <functional>
#include <vector>

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"

namespace kt8::test {

class TestControl : public UIControl {
    KT8_OBJC_CLASS(TestControl)
public:
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    int taps = 0;
    CGPoint lastTouch{};  // in the control's own coordinates
    std::function<void()> onTap;
};

// Records where each finger was at each moment it was reported, in window coordinates.
class TouchRecorder : public UIView {
    KT8_OBJC_CLASS(TouchRecorder)
public:
    struct Sample {
        const void* finger;
        UITouchPhase phase;
        CGPoint point;
    };
    void touchesBegan(const UITouchSet& touches, UIEvent*) override { record(touches); }
    void touchesMoved(const UITouchSet& touches, UIEvent*) override { record(touches); }
    void touchesEnded(const UITouchSet& touches, UIEvent*) override { record(touches); }
    // Where the fingers were when they lifted, in the order they came down.
    std::vector<CGPoint> lastPoints() const;
    std::vector<CGPoint> firstPoints() const;
    std::vector<Sample> samples;

private:
    void record(const UITouchSet& touches);
};

struct TestScreen {
    Ref<UIWindow> window;
    TouchRecorder* page = nullptr;
    TestControl* tapMe = nullptr;
    TestControl* twinBelow = nullptr;
    TestControl* twinAbove = nullptr;
    TestControl* nested = nullptr;  // inside a plain box
    TestControl* level = nullptr;
    UIScrollView* scroller = nullptr;  // 140 points of 400 shown, at (240, 210)
    TestControl* deep = nullptr;       // at content y 300, out of sight until scrolled to
    TestControl* second = nullptr;
};

// Builds the screen in a window of the configured screen's size and makes it the key window.
TestScreen buildTestScreen();

}  // namespace kt8::test
