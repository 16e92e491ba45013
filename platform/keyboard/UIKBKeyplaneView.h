#pragma once
// The keyboard's keys over its backdrop: the shown layer's key caps, laid out from the plane's
// own size whenever it changes (a turned keyboard keeps its keys within it), and the touches on
// them. A finger anywhere on the plane presses the key nearest to it, so the gaps between caps
// and the margins at the edges type too. A key types when its finger lifts; delete deletes as its
// finger comes down and again and again while it is held. A pressed character key shows its
// caption enlarged in a balloon above it; a finger that slides to another key takes the press
// there, and one that slides off the keyboard types nothing. A letter held long enough shows its
// accented forms instead, and the finger chooses among them. What a key types goes to the first
// responder of the plane's window. Shift recaptions the caps the plane holds; a layer key brings
// in that layer's own caps. Shift follows the text before the caret: it comes on by itself where
// a sentence starts and goes off elsewhere, unless it is locked.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard/KeyBalloonView.h"
#include "platform/keyboard/KeyLayout.h"
#include "platform/keyboard/UIKBKeyView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKeyInput.h"

namespace kt8 {

// Delete repeats after it has been held this long, then at every interval while still held.
inline constexpr double kDeleteRepeatDelay = 0.5;
inline constexpr double kDeleteRepeatInterval = 0.1;
// Two taps of shift no further apart than this lock it on.
inline constexpr double kShiftDoubleTapInterval = 0.35;

class UIKBKeyplaneView : public UIView {
    KT8_OBJC_CLASS(UIKBKeyplaneView)
public:
    UIKBKeyplaneView* initWithFrame(CGRect frame, bool light, KeyboardStyle style = KeyboardStyle::Phone);

    // Back to the letters, shifted as the text before the caret asks, as the keyboard comes up
    // for a new first responder.
    void showLetters();
    // Shift on where a sentence starts, off elsewhere; a locked shift stays. Called after every
    // key that changes the text and whenever the caret moves.
    void followText();
    // How long a space tapped now would wait to type a plain space rather than end the sentence:
    // 0 when it would already.
    double secondsUntilSpaceIsPlain() const;
    KeyLayer layer() const { return layer_; }
    ShiftState shift() const { return shift_; }
    // The shown layer's keys, row by row.
    const std::vector<Ref<UIKBKeyView>>& keys() const { return keys_; }
    // The next key to tap to type `character` from what the plane shows now.
    std::optional<KeyStep> nextKeyToType(std::string_view character) const {
        return kt8::nextKeyToType(character, layer_, shift_, style_);
    }
    // The shown key that is `key`; null when the shown layer has none.
    UIKBKeyView* keyView(const KeyIdentity& key) const;
    // The balloon over a held key, of whichever finger holds one; null when none is shown.
    const KeyBalloonView* balloon() const;

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

private:
    // A finger on the keys: the key under it (none once it has slid off every key), the timer for
    // what holding that key does (delete's repeat, a letter's forms) and the balloon above it.
    struct Press {
        KeySpec key;
        Ref<UIKBKeyView> view;
        TimerHandle timer;
        Ref<KeyBalloonView> balloon;
    };

    void show(KeyLayer layer, ShiftState shift);
    UIKBKeyView* keyAt(CGPoint point) const;
    void liftFinger(const UITouch* touch, bool typed);
    // The finger's press goes to the key `view`: lit, with its balloon and its hold timer.
    void pressKey(Press& press, const UITouch* touch, UIKBKeyView* view);
    // The finger's key is let go of, its balloon and its timer with it.
    void releaseKey(Press& press);
    void showBalloon(Press& press, Ref<KeyBalloonView> balloon);
    // The held letter's forms replace its preview.
    void showForms(const UITouch* touch);
    void type(const KeySpec& key);
    void tapShift();
    void tapSpace();
    void deleteBackward();
    void hideKeyboard();
    // Deletes again after `delay` while the finger is still down; a keyplane gone by then does
    // nothing, so a keyboard taken down mid-press neither lingers nor keeps deleting.
    void scheduleDeleteRepeat(Press& press, const UITouch* touch, double delay);
    void repeatDelete(const UITouch* touch);
    UIKeyInput* input() const;
    // What the sentence rules read; nothing without a responder to read it from.
    std::optional<std::string> textBeforeCaret() const;
    CGFloat gap() const;

    bool light_ = true;
    KeyboardStyle style_ = KeyboardStyle::Phone;
    KeyLayer layer_ = KeyLayer::Letters;
    ShiftState shift_ = ShiftState::Off;
    std::vector<Ref<UIKBKeyView>> keys_;
    std::map<const UITouch*, Press> presses_;
    // When shift was last tapped, while it is the last key tapped.
    std::optional<double> lastShiftTap_;
    // When space last typed a plain space, while it is the last key tapped.
    std::optional<double> lastSpaceTap_;
};

}  // namespace kt8
