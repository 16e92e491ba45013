#pragma once
// Read-only text: one line by default, or wrapped over as many lines as allowed.
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

enum NSTextAlignment : NSInteger {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,
};

class UILabel : public UIView {
    KT8_OBJC_CLASS(UILabel)
public:
    UILabel();
    UILabel* initWithFrame(CGRect frame) { return static_cast<UILabel*>(UIView::initWithFrame(frame)); }

    NSString* text() const { return text_.get(); }
    void setText(NSString* text);
    // A pango font description ("Sans 17", "Sans Bold 13").
    const std::string& font() const { return font_; }
    void setFont(std::string font);
    UIColor* textColor() const { return textColor_.get(); }
    void setTextColor(UIColor* color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    // 0 lets the text take as many lines as it needs; the last allowed line ends in an ellipsis.
    NSInteger numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(NSInteger lines);

    // The lines the text is set in for a width, breaking between words and between CJK
    // characters, never before closing punctuation.
    std::vector<std::string> linesForWidth(CGFloat width) const;
    // The smallest box that shows the text within `size` (its width bounds wrapped lines).
    CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();

protected:
    void drawContent(kt8::gfx::Canvas& canvas) const override;

private:
    CGFloat lineHeight() const;

    Ref<NSString> text_;
    std::string font_ = "Sans 17";
    Ref<UIColor> textColor_;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    NSInteger numberOfLines_ = 1;
};
