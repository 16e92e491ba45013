#pragma once
// Text a person edits and scrolls through: wrapped at the view's width, with a caret after the
// last character while the view is the first responder. Tapping the view makes it the first
// responder. It keeps clear of the keyboard: the part of it the keyboard covers becomes room
// below the text, and the caret is scrolled into the part still seen.
#include <string>

#include "platform/graphics/text.h"
#include "platform/uikit/UIKeyInput.h"
#include "platform/uikit/UIScrollView.h"

class UITextView : public UIScrollView, public UIKeyInput {
    KT8_OBJC_CLASS(UITextView)
public:
    UITextView();
    UITextView* initWithFrame(CGRect frame) { return static_cast<UITextView*>(UIScrollView::initWithFrame(frame)); }

    // Never nil: a view without text holds the empty string.
    NSString* text() const { return text_.get(); }
    // Nil empties the view.
    void setText(NSString* text);
    // A pango font description ("Sans 17").
    const std::string& font() const { return font_; }
    void setFont(std::string font);
    UIColor* textColor() const { return textColor_.get(); }
    void setTextColor(UIColor* color);

    BOOL hasText() const override;
    // Typing goes on at the end, where the caret is.
    void insertText(NSString* text) override;
    // Removes the last character (a whole UTF-8 sequence).
    void deleteBackward() override;
    BOOL canBecomeFirstResponder() const override { return YES; }

    // How much of the view's height the keyboard covered at the last layout.
    CGFloat keyboardInset() const { return keyboardInset_; }
    // Where the caret goes, in content coordinates.
    CGRect caretRect() const;
    // The lines the text is set in, in content coordinates.
    const std::vector<kt8::gfx::TextLine>& lines() const { return wrapped_.lines; }

    void layoutSubviews() override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

protected:
    void drawContent(kt8::gfx::Canvas& canvas) const override;

private:
    void replaceText(std::string text);
    void wrap();
    // The content grows by the keyboard's part, so the text's end can scroll above the keyboard.
    void updateContentSize();
    void scrollCaretIntoView();
    CGFloat wrapWidth() const;

    Ref<NSString> text_;
    std::string font_ = "Sans 17";
    Ref<UIColor> textColor_;
    kt8::gfx::WrappedText wrapped_;
    CGFloat wrappedAtWidth_ = -1;
    CGFloat keyboardInset_ = 0;
};
