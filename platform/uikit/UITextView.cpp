#include "platform/uikit/UITextView.h"

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitBridge.h"

KT8_OBJC_CLASS_IMPL(UITextView, UIScrollView)

namespace {

// Between the view's edges and its text, on every side.
constexpr CGFloat kTextMargin = 8;
constexpr CGFloat kCaretWidth = 2;

// Where the last UTF-8 sequence of `text` starts: continuation bytes belong to the lead before them.
std::size_t lastCharacterStart(const std::string& text) {
    std::size_t start = text.size();
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
    }
    return start;
}

}  // namespace

UITextView::UITextView() : text_(""_ns), textColor_(UIColor::blackColor()) {
    setBackgroundColor(UIColor::whiteColor());
}

void UITextView::setText(NSString* text) { replaceText(text ? text->string() : std::string()); }

void UITextView::setFont(std::string font) {
    font_ = std::move(font);
    replaceText(text_->string());
}

void UITextView::setTextColor(UIColor* color) {
    textColor_ = color;
    setNeedsDisplay();
}

BOOL UITextView::hasText() const { return text_->string().empty() ? NO : YES; }

void UITextView::insertText(NSString* text) {
    if (text && !text->string().empty()) replaceText(text_->string() + text->string());
}

void UITextView::deleteBackward() {
    const std::string& text = text_->string();
    if (!text.empty()) replaceText(text.substr(0, lastCharacterStart(text)));
}

// Typing changes the last lines, not the note: only the lines from the first that changed down to
// the end of the longer text are drawn again, with the caret where it was and where it is.
void UITextView::replaceText(std::string text) {
    const kt8::gfx::WrappedText before = wrapped_;
    const CGRect caretBefore = caretRect();
    text_ = adopt(NSString::alloc()->initWithUTF8String(text));
    wrap();
    std::size_t same = 0;
    while (same < before.lines.size() && same < wrapped_.lines.size() &&
           before.lines[same].text == wrapped_.lines[same].text &&
           before.lines[same].frame.y == wrapped_.lines[same].frame.y &&
           before.lines[same].frame.height == wrapped_.lines[same].frame.height)
        ++same;
    const auto topOf = [&](const kt8::gfx::WrappedText& w) {
        return same < w.lines.size() ? w.lines[same].frame.y : w.height;
    };
    const CGFloat top = kTextMargin + CGFloat(std::min(topOf(before), topOf(wrapped_)));
    const CGFloat bottom = kTextMargin + CGFloat(std::max(before.height, wrapped_.height));
    setNeedsDisplayInRect(CGRectMake(0, top, bounds().size.width, std::max<CGFloat>(0, bottom - top)));
    setNeedsDisplayInRect(caretBefore);
    setNeedsDisplayInRect(caretRect());
    if (isFirstResponder()) scrollCaretIntoView();
}

CGFloat UITextView::wrapWidth() const { return std::max<CGFloat>(1, bounds().size.width - 2 * kTextMargin); }

void UITextView::wrap() {
    wrappedAtWidth_ = wrapWidth();
    wrapped_ = kt8::gfx::wrapText(text_->string(), font_, double(wrappedAtWidth_));
    updateContentSize();
}

void UITextView::updateContentSize() {
    setContentSize(CGSizeMake(bounds().size.width, CGFloat(wrapped_.height) + 2 * kTextMargin + keyboardInset_));
}

CGRect UITextView::caretRect() const {
    const kt8::gfx::Rect& end = wrapped_.end;
    const CGFloat x = std::clamp<CGFloat>(CGFloat(end.x), 0, std::max<CGFloat>(0, wrapWidth() - kCaretWidth));
    return CGRectMake(kTextMargin + x, kTextMargin + CGFloat(end.y), kCaretWidth, CGFloat(end.height));
}

void UITextView::scrollCaretIntoView() {
    const CGRect caret = caretRect();
    const CGFloat shown = bounds().size.height - keyboardInset_;
    CGPoint offset = contentOffset();
    if (CGRectGetMaxY(caret) + kTextMargin > offset.y + shown) offset.y = CGRectGetMaxY(caret) + kTextMargin - shown;
    if (caret.origin.y - kTextMargin < offset.y) offset.y = caret.origin.y - kTextMargin;
    if (offset == contentOffset()) return;
    setContentOffset(offset);
    setNeedsDisplay();
}

void UITextView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    CGFloat inset = 0;
    if (const UIWindow* w = window()) {
        const CGRect keyboard = w->keyboardFrame();
        const CGRect shown = convertRect(bounds(), nullptr);
        const bool across = keyboard.origin.x < CGRectGetMaxX(shown) && CGRectGetMaxX(keyboard) > shown.origin.x;
        if (!CGRectIsEmpty(keyboard) && across)
            inset = std::clamp<CGFloat>(CGRectGetMaxY(shown) - keyboard.origin.y, 0, bounds().size.height);
    }
    const bool insetChanged = inset != keyboardInset_;
    keyboardInset_ = inset;
    if (wrapWidth() != wrappedAtWidth_)
        wrap();
    else if (insetChanged)
        updateContentSize();
    if (isFirstResponder()) scrollCaretIntoView();
}

void UITextView::touchesEnded(const UITouchSet&, UIEvent*) {
    if (becomeFirstResponder()) {
        scrollCaretIntoView();
        setNeedsDisplay();
    }
}

void UITextView::drawContent(kt8::gfx::Canvas& canvas) const {
    UIView::drawContent(canvas);
    const kt8::gfx::TextStyle style{font_, kt8::toGfx(textColor_.get()), kt8::gfx::TextAlignment::Left};
    // A line's spaces may hang past the wrapping width; they must not turn its end into an ellipsis.
    const double width = double(wrapWidth()) + double(kTextMargin);
    for (const kt8::gfx::TextLine& line : wrapped_.lines) {
        if (line.text.empty()) continue;
        canvas.drawText(line.text, style,
                        {double(kTextMargin) + line.frame.x, double(kTextMargin) + line.frame.y,
                         std::max(width, line.frame.width), line.frame.height});
    }
    if (isFirstResponder()) canvas.fillRect(kt8::toGfx(caretRect()), kt8::toGfx(UIColor::systemBlueColor()));
}
