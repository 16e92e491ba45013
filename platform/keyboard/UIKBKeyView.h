#pragma once
// One key cap with its caption, drawn in the keyboard's light or dark style. The caption is the
// key's accessibility label, and its font is the largest that fits the cap at the cap's size. The
// cap follows the keyboard's shift: a letter changes case in place, the shift key its look.
#include <string>

#include "platform/keyboard/KeyLayout.h"
#include "platform/uikit/UIView.h"

namespace kt8 {

class UIKBKeyView : public UIView {
    KT8_OBJC_CLASS(UIKBKeyView)
public:
    UIKBKeyView* initWithKey(KeySpec key, ShiftState shift, bool light);

    const KeySpec& key() const { return key_; }
    KeyIdentity identity() const { return identityOf(key_, shift_); }
    const std::string& caption() const { return caption_; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // Letters show capitals while shift is on; the shift key is bright while it is on, and
    // underlined while it is locked on.
    void setShiftState(ShiftState state);
    // A pango font description: the caption set in it fits within the cap.
    const std::string& captionFont() const;

protected:
    void drawContent(gfx::Canvas& canvas) const override;
    // The cap's shadow falls a point below it.
    CGRect paintedBounds() const override;

private:
    // The caption and label for the key at the present shift; the font is fitted to it afresh.
    void showCaption();

    KeySpec key_;
    std::string caption_;
    bool light_ = true;
    bool highlighted_ = false;
    ShiftState shift_ = ShiftState::Off;
    mutable std::string font_;
    mutable CGSize fontFitsSize_{-1, -1};
};

}  // namespace kt8
