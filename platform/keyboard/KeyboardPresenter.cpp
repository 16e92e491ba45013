#include "platform/keyboard/KeyboardPresenter.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIScreen.h"

namespace kt8 {

namespace {

// The keyboard moves at the display's pace.
constexpr double kFrameInterval = 1.0 / 60;

// Fast at first, settling gently into place.
double easeOut(double t) { return 1 - (1 - t) * (1 - t); }

[[maybe_unused]] const bool installed = [] {
    setKeyboardService(&KeyboardPresenter::shared());
    return true;
}();

}  // namespace

KeyboardPresenter& KeyboardPresenter::shared() {
    // Never destroyed: views it keeps must not outlive the runtime at exit.
    static KeyboardPresenter* presenter = new KeyboardPresenter;
    return *presenter;
}

bool KeyboardPresenter::isShown() const {
    return keyboard_ && raised_ && position_ >= 1 && window() && !keyboard_->keyboard->isHidden();
}

UIWindow* KeyboardPresenter::window() const { return keyboard_ ? keyboard_->keyboard->window() : nullptr; }

void KeyboardPresenter::keyInputDidBegin(UIResponder* input) {
    auto* view = dynamic_cast<UIView*>(input);
    UIWindow* target = view ? view->window() : nullptr;
    if (!target) return;
    if (!keyboard_) {
        keyboard_ = buildKeyboard(UIApplication::sharedApplication()->interfaceOrientation());
        // The backdrop spans the keyboard and follows it when it turns; the hook library gives
        // its own children their masks.
        if (keyboard_->backdrop)
            keyboard_->backdrop->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                                     UIViewAutoresizingFlexibleHeight);
    }
    UIView* keyboard = keyboard_->keyboard.get();
    if (keyboard->superview() != target) {
        target->addSubview(keyboard);
        position_ = 0;
    } else {
        target->bringSubviewToFront(keyboard);
    }
    keyboard->setHidden(NO);
    keyboard_->keyplane->showLetters();
    slide(true);
}

void KeyboardPresenter::keyInputDidEnd(UIResponder*) {
    if (keyboard_ && raised_) slide(false);
}

void KeyboardPresenter::keyInputCaretDidMove(UIResponder*) {
    if (keyboard_) keyboard_->keyplane->followText();
}

void KeyboardPresenter::interfaceDidTurn(UIInterfaceOrientation orientation) {
    if (!keyboard_) return;
    keyboard_->orientation = orientation;
    keyboard_->size = keyboardSize(orientation);
    place();
    if (UIWindow* w = window(); w && raised_) w->setKeyboardFrame(raisedFrame());
}

CGRect KeyboardPresenter::raisedFrame() const {
    const CGRect screen = window()->bounds();
    const CGSize size = keyboard_->size;
    return CGRectMake((screen.size.width - size.width) / 2, screen.size.height - size.height, size.width, size.height);
}

void KeyboardPresenter::place() {
    if (!window()) return;
    CGRect frame = raisedFrame();
    frame.origin.y += frame.size.height * CGFloat(1 - position_);
    keyboard_->keyboard->setFrame(frame);
}

// Views that show text make room for the keyboard as it starts up, and take it back as it
// starts down.
void KeyboardPresenter::slide(bool up) {
    raised_ = up;
    UIApplication* app = UIApplication::sharedApplication();
    slideFrom_ = position_;
    slideStart_ = app->clock().now();
    if (UIWindow* w = window()) w->setKeyboardFrame(up ? raisedFrame() : CGRectZero);
    frameTimer_.cancel();
    step();
}

void KeyboardPresenter::step() {
    const double target = raised_ ? 1 : 0;
    const double duration = kKeyboardSlideDuration * std::abs(target - slideFrom_);
    const double elapsed = UIApplication::sharedApplication()->clock().now() - slideStart_;
    const double t = duration > 0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 1.0;
    position_ = slideFrom_ + (target - slideFrom_) * easeOut(t);
    place();
    if (t < 1) {
        frameTimer_ = UIApplication::sharedApplication()->performAfter(kFrameInterval, [] { shared().step(); });
        return;
    }
    // Down and out of sight, its keys are no longer there to be found or touched.
    if (!raised_) keyboard_->keyboard->setHidden(YES);
}

}  // namespace kt8
