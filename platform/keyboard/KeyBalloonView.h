#pragma once
// The balloon that rises from a held key: the key's cap joined by a flaring neck to a wider
// rounded top above it. The top shows the key's caption enlarged while the key is pressed, or the
// row of the key's accented forms once it has been held, one of them chosen by where the finger
// is. It lies in the plane of keys above the caps and rises beyond the plane, over the app's text
// for a key of the top row; it takes no touches, so the plane keeps the finger.
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

namespace kt8 {

class KeyBalloonView : public UIView {
    KT8_OBJC_CLASS(KeyBalloonView)
public:
    // The pressed key's caption over its cap, given in the superview's coordinates; the top stays
    // within the superview's width `room`.
    KeyBalloonView* initPreview(CGRect cap, std::string caption, CGFloat room, bool light);
    // The row of forms over the cap, starting above it, the one over `finger` chosen.
    KeyBalloonView* initForms(CGRect cap, std::vector<std::string> forms, CGFloat room, bool light, CGPoint finger);

    bool showsForms() const { return showsForms_; }
    // The enlarged caption alone, or the forms in order.
    const std::vector<std::string>& captions() const { return captions_; }
    // The form a lifted finger types; nothing while the finger is off the row.
    std::optional<std::size_t> chosen() const { return chosen_; }
    // Chooses the form under a finger at `point`, in the superview's coordinates.
    void chooseAt(CGPoint point);
    // Where a caption is shown, in the superview's coordinates.
    CGRect captionFrame(std::size_t index) const;
    // The wide top, in the superview's coordinates.
    CGRect topFrame() const;

protected:
    void drawContent(gfx::Canvas& canvas) const override;

private:
    void place(CGRect cap, CGFloat topWidth, CGFloat topLeft, CGFloat room);
    CGRect cell(std::size_t index) const;
    std::string font() const;

    std::vector<std::string> captions_;
    bool showsForms_ = false;
    bool light_ = true;
    std::optional<std::size_t> chosen_;
    // In the balloon's bounds coordinates.
    CGRect cap_ = CGRectZero;
    CGRect top_ = CGRectZero;
};

}  // namespace kt8
