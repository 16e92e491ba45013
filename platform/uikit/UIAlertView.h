#pragma once
// A modal alert: a white box with a bold title, a wrapped message and a row of buttons, centred
// over a dimmed window that takes every touch outside it. A shown alert lives in the window,
// so its creator may release it at once; a tap on any button dismisses it.
#include <vector>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

class UIAlertView;

// The callbacks an alert's delegate may answer.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertView_clickedButtonAtIndex(UIAlertView*, NSInteger) {}
    virtual void alertView_didDismissWithButtonIndex(UIAlertView*, NSInteger) {}
};

inline constexpr CGFloat kUIAlertViewWidth = 270;

class UIAlertView : public UIView {
    KT8_OBJC_CLASS(UIAlertView)
public:
    UIAlertView();

    // The delegate is not kept; it is told only if it is a UIAlertViewDelegate. The cancel
    // button (when there is one) has index 0, the other button the next.
    UIAlertView* initWithTitle(NSString* title, NSString* message, id delegate, NSString* cancelButtonTitle,
                               NSString* otherButtonTitle = nil);

    NSString* title() const { return titleLabel_->text(); }
    void setTitle(NSString* title);
    NSString* message() const { return messageLabel_->text(); }
    void setMessage(NSString* message);
    id delegate() const { return delegate_.get(); }
    void setDelegate(id delegate) { delegate_ = delegate; }

    NSInteger addButtonWithTitle(NSString* title);
    NSInteger numberOfButtons() const { return static_cast<NSInteger>(buttons_.size()); }
    NSString* buttonTitleAtIndex(NSInteger index) const;
    NSInteger cancelButtonIndex() const { return cancelButtonIndex_; }
    UIButton* buttonAtIndex(NSInteger index) const;

    // Covers the key window at once; nothing happens without one.
    void show();
    void dismissWithClickedButtonIndex(NSInteger index, BOOL animated);
    BOOL isVisible() const { return superview() ? YES : NO; }

    // The white box, in this view's coordinates.
    CGRect boxFrame() const;
    void layoutSubviews() override;

    // The action of every button.
    void buttonTapped(UIButton* button);

protected:
    void drawContent(kt8::gfx::Canvas& canvas) const override;

private:
    CGFloat textHeight() const;

    Ref<UILabel> titleLabel_, messageLabel_;
    std::vector<Ref<UIButton>> buttons_;
    NSInteger cancelButtonIndex_ = -1;
    WeakRef<NSObject> delegate_;
};
