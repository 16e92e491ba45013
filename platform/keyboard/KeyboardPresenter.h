#pragma once
// The keyboard of an app's process. The first time a responder that takes typed text becomes
// first responder, the keyboard is built through the platform's keyboard-building path (so a
// hook library's replacements run as they do for any app) and kept for the life of the process:
// it is never built again, so a changed setting shows only in a new process. It rises from the
// bottom of the screen over a quarter of a second while such a responder is first responder,
// goes down when it resigns, and takes its size for a new orientation when the interface turns.
// Its shift follows the text before the caret as it comes up and whenever the caret moves.
#include <optional>

#include "platform/keyboard/KeyboardBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKeyInput.h"

namespace kt8 {

inline constexpr double kKeyboardSlideDuration = 0.25;

class KeyboardPresenter final : public KeyboardService {
public:
    // Installed as the toolkit's keyboard service when the platform loads; never destroyed.
    static KeyboardPresenter& shared();

    // The keyboard once it is built; nothing before that.
    const BuiltKeyboard* keyboard() const { return keyboard_ ? &*keyboard_ : nullptr; }
    // Up or on its way up.
    bool isRaised() const { return raised_; }
    // All the way up and still, so its keys are where they are drawn.
    bool isShown() const;

    void keyInputDidBegin(UIResponder* input) override;
    void keyInputDidEnd(UIResponder* input) override;
    void interfaceDidTurn(UIInterfaceOrientation orientation) override;
    void keyInputCaretDidMove(UIResponder* input) override;

private:
    KeyboardPresenter() = default;
    void slide(bool up);
    void step();
    // Puts the keyboard at the bottom of its window, `position_` of its height showing.
    void place();
    CGRect raisedFrame() const;
    UIWindow* window() const;

    std::optional<BuiltKeyboard> keyboard_;
    bool raised_ = false;
    double position_ = 0;  // 0 wholly below the screen, 1 wholly up
    double slideFrom_ = 0;
    double slideStart_ = 0;
    TimerHandle frameTimer_;
};

}  // namespace kt8
