#pragma once
// Text a person edits and scrolls through: wrapped at the view's width, with a caret where typing
// goes on while the view is the first responder. Tapping the view makes it the first responder
// and puts the caret at the character boundary nearest the finger.
// It keeps clear of the keyboard: the part of it the keyboard covers becomes room below the text,
// and the caret is scrolled into the part still seen. A key lays out again only the paragraph it
// types into and marks only the lines that changed (and what moved below them), and a drawing
// sets only the lines it shows, so a key costs the same in a long note as in a short one.
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/paragraph_text.h"
#include "platform/uikit/UIKeyInput.h"
#include "platform/uikit/UIScrollView.h"

class UITextView : public UIScrollView, public UIKeyInput {
    KT8_OBJC_CLASS(UITextView)
public:
    UITextView();
    UITextView* initWithFrame(CGRect frame) { return static_cast<UITextView*>(UIScrollView::initWithFrame(frame)); }

    // Never nil: a view without text holds the empty string. Text set that is not valid UTF-8
    // is held as its repair.
    NSString* text() const;
    // Nil empties the view. The caret goes to the end, and the keyboard follows it.
    void setText(NSString* text);
    // A pango font description ("Sans 17").
    const std::string& font() const { return font_; }
    void setFont(std::string font);
    UIColor* textColor() const { return textColor_.get(); }
    void setTextColor(UIColor* color);

    BOOL hasText() const override;
    // Typing goes in at the caret, and the caret after what it typed.
    void insertText(NSString* text) override;
    // Removes the character before the caret (a whole UTF-8 sequence, or the line break that
    // joins its paragraph to the one before).
    void deleteBackward() override;
    NSString* textBeforeCaret(NSUInteger characters) const override;
    BOOL canBecomeFirstResponder() const override { return YES; }

    // How much of the view's height the keyboard covered at the last layout.
    CGFloat keyboardInset() const { return keyboardInset_; }
    // Where the caret stands, as a byte offset in the UTF-8 text; an offset inside a character
    // stands for its start, and one past the end for the end.
    std::size_t caretOffset() const { return paragraphs_.offsetOf(caret_); }
    void setCaretOffset(std::size_t offset);
    // Where the caret goes, in content coordinates.
    CGRect caretRect() const;
    // Steps the caret a character back or on, or a line up or down, keeping to the place across
    // where a run of steps up and down began; above the first line is the text's start and below
    // the last its end.
    enum class CaretStep { Left, Right, Up, Down };
    void stepCaret(CaretStep step);
    // The lines the text is set in, from the top of the text (inside the view's margin).
    std::vector<kt8::gfx::TextLine> lines() const { return paragraphs_.lines(); }

    void layoutSubviews() override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

protected:
    void drawContent(kt8::gfx::Canvas& canvas) const override;

private:
    void replaceText(kt8::gfx::TextPosition from, kt8::gfx::TextPosition to, const std::string& with);
    // Lays out the whole text again, for a new text, font or width; the caret goes to the offset.
    void layOutAll(const std::string& text, std::size_t caretOffset);
    void moveCaret(kt8::gfx::TextPosition caret, kt8::gfx::Rect box);
    void tellKeyboardCaretMoved();
    // The caret put somewhere by a tap or a step rather than by an edit; the keyboard hears of it
    // while the view takes its typing.
    void placeCaret(kt8::gfx::TextPosition caret);
    // The content grows by the keyboard's part, so the text's end can scroll above the keyboard.
    void updateContentSize();
    void scrollCaretIntoView();
    CGFloat wrapWidth() const;

    // Made from the paragraphs when asked for, and forgotten at every edit.
    mutable Ref<NSString> text_;
    std::string font_ = "Sans 17";
    Ref<UIColor> textColor_;
    kt8::gfx::ParagraphText paragraphs_;
    kt8::gfx::TextPosition caret_;
    kt8::gfx::Rect caretBox_;  // where the caret goes in the text, from its top
    // Across the text, where the steps up and down since the caret last moved otherwise began.
    std::optional<double> caretGoalX_;
    CGFloat wrappedAtWidth_ = -1;
    CGFloat keyboardInset_ = 0;
};
