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

}  // namespace

UITextView::UITextView() : textColor_(UIColor::blackColor()) { setBackgroundColor(UIColor::whiteColor()); }

// text_ holds the returned string until the next edit drops it, so a caller that needs it longer
// must keep its own reference.
NSString* UITextView::text() const {
    if (!text_) text_ = adopt(NSString::alloc()->initWithUTF8String(paragraphs_.text()));
    return text_.get();
}

void UITextView::setText(NSString* text) {
    layOutAll(text ? text->string() : std::string(), SIZE_MAX);
    tellKeyboardCaretMoved();
}

void UITextView::setFont(std::string font) {
    font_ = std::move(font);
    layOutAll(paragraphs_.text(), caretOffset());
}

void UITextView::setTextColor(UIColor* color) {
    textColor_ = color;
    setNeedsDisplay();
}

BOOL UITextView::hasText() const { return paragraphs_.empty() ? NO : YES; }

void UITextView::insertText(NSString* text) {
    // An empty range at the caret makes the replacement an insertion.
    if (text && !text->string().empty()) replaceText(caret_, caret_, text->string());
}

void UITextView::deleteBackward() {
    const kt8::gfx::TextPosition before = paragraphs_.positionBefore(caret_);
    // At the start of the text the position before the caret is the caret itself, and nothing is
    // removed.
    if (!(before == caret_)) replaceText(before, caret_, std::string());
}

NSString* UITextView::textBeforeCaret(NSUInteger characters) const {
    return NSString::stringWithUTF8String(paragraphs_.textBefore(caret_, characters));
}

void UITextView::setCaretOffset(std::size_t offset) {
    const kt8::gfx::TextPosition caret = paragraphs_.positionAt(offset);
    moveCaret(caret, paragraphs_.caretRect(caret));
    tellKeyboardCaretMoved();
}

// The keyboard reads the text before the caret, so it hears of every move that typing did not make.
void UITextView::tellKeyboardCaretMoved() {
    if (kt8::KeyboardService* keyboard = kt8::keyboardService(); keyboard && isFirstResponder())
        keyboard->keyInputCaretDidMove(this);
}

// Only the lines the edit changed are drawn again, and what moved below them when the text grew
// or shrank by a line; with the caret where it was and where it is.
void UITextView::replaceText(kt8::gfx::TextPosition from, kt8::gfx::TextPosition to, const std::string& with) {
    const kt8::gfx::TextEdit edit = paragraphs_.replace(from, to, with);
    text_ = nullptr;
    // Must precede the band below: a shorter text can pull the scroll offset back, and the band is
    // placed by that offset. An edit from 40 to 60 in the text marks 48 to 68 in the content.
    updateContentSize();
    const CGRect band = CGRectMake(contentOffset().x, kTextMargin + CGFloat(edit.top), bounds().size.width,
                                   CGFloat(edit.bottom - edit.top));
    const CGRect shownBand = CGRectIntersection(band, bounds());
    if (!CGRectIsEmpty(shownBand)) setNeedsDisplayInRect(shownBand);
    moveCaret(edit.end, edit.caret);
}

void UITextView::moveCaret(kt8::gfx::TextPosition caret, kt8::gfx::Rect box) {
    setNeedsDisplayInRect(caretRect());
    caret_ = caret;
    caretBox_ = box;
    caretGoalX_.reset();
    setNeedsDisplayInRect(caretRect());
    if (isFirstResponder()) scrollCaretIntoView();
}

void UITextView::placeCaret(kt8::gfx::TextPosition caret) {
    if (caret == caret_) return;
    moveCaret(caret, paragraphs_.caretRect(caret));
    tellKeyboardCaretMoved();
}

void UITextView::stepCaret(CaretStep step) {
    switch (step) {
    case CaretStep::Left: placeCaret(paragraphs_.positionBefore(caret_)); return;
    case CaretStep::Right: placeCaret(paragraphs_.positionAfter(caret_)); return;
    case CaretStep::Up:
    case CaretStep::Down: break;
    }
    // The middle of the line above or below, the lines of one font being of one height.
    const double x = caretGoalX_.value_or(caretBox_.x);
    const double y = step == CaretStep::Up ? caretBox_.y - caretBox_.height / 2 : caretBox_.y + caretBox_.height * 1.5;
    if (y < 0)
        placeCaret({});
    else if (y >= paragraphs_.height())
        placeCaret(paragraphs_.end());
    else
        placeCaret(paragraphs_.positionNearest({x, y}));
    caretGoalX_ = x;
}

// A view 320 wide wraps at 304; the floor of 1 keeps the width positive in a view narrower than
// its margins.
CGFloat UITextView::wrapWidth() const { return std::max<CGFloat>(1, bounds().size.width - 2 * kTextMargin); }

void UITextView::layOutAll(const std::string& text, std::size_t caretOffset) {
    // Remembered so that layoutSubviews can tell when the width has changed. It starts at -1,
    // which no wrap width equals, so the first layout always wraps.
    wrappedAtWidth_ = wrapWidth();
    paragraphs_.reset(text, font_, double(wrappedAtWidth_));
    text_ = nullptr;
    updateContentSize();
    setNeedsDisplay();
    const kt8::gfx::TextPosition caret = paragraphs_.positionAt(caretOffset);
    moveCaret(caret, paragraphs_.caretRect(caret));
}

void UITextView::updateContentSize() {
    setContentSize(CGSizeMake(bounds().size.width, CGFloat(paragraphs_.height()) + 2 * kTextMargin + keyboardInset_));
}

CGRect UITextView::caretRect() const {
    // Keeps the caret inside the text area when its line runs past the wrapping width: at a wrap
    // width of 304, an x of 310 becomes 302.
    const CGFloat x = std::clamp<CGFloat>(CGFloat(caretBox_.x), 0, std::max<CGFloat>(0, wrapWidth() - kCaretWidth));
    return CGRectMake(kTextMargin + x, kTextMargin + CGFloat(caretBox_.y), kCaretWidth, CGFloat(caretBox_.height));
}

void UITextView::scrollCaretIntoView() {
    const CGRect caret = caretRect();
    // With a height of 480 and an inset of 216, 264 stays visible; a caret whose bottom is at 300
    // then needs an offset of 300 + 8 - 264 = 44. The top is checked last, so it wins when the
    // caret does not fit.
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
        // A view reaching down to 568 over a keyboard that starts at 352 gets an inset of 216. A
        // view that ends above the keyboard comes out negative and is held at 0.
        if (!CGRectIsEmpty(keyboard) && across)
            inset = std::clamp<CGFloat>(CGRectGetMaxY(shown) - keyboard.origin.y, 0, bounds().size.height);
    }
    const bool insetChanged = inset != keyboardInset_;
    // Stored before either branch, as both size the content with it; a rewrap does so itself,
    // which is why the inset alone matters only in the second.
    keyboardInset_ = inset;
    if (wrapWidth() != wrappedAtWidth_)
        layOutAll(paragraphs_.text(), caretOffset());
    else if (insetChanged)
        updateContentSize();
    if (isFirstResponder()) scrollCaretIntoView();
}

// A tap in the empty space under the text carries on at its end, as in a note one taps below what
// is written to go on writing; elsewhere the caret goes to the boundary nearest the finger.
void UITextView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (!touches.empty()) {
        const CGPoint at = touches.front()->locationInView(this);
        const kt8::gfx::Point inText{double(at.x - kTextMargin), double(at.y - kTextMargin)};
        placeCaret(inText.y >= paragraphs_.height() ? paragraphs_.end() : paragraphs_.positionNearest(inText));
    }
    if (becomeFirstResponder()) {
        scrollCaretIntoView();
        setNeedsDisplayInRect(caretRect());
    }
}

// Only the lines the clip reaches are set: a long note draws what it shows, not all it holds.
void UITextView::drawContent(kt8::gfx::Canvas& canvas) const {
    UIView::drawContent(canvas);
    const kt8::gfx::TextStyle style{font_, kt8::toGfx(textColor_.get()), kt8::gfx::TextAlignment::Left};
    // A line's spaces may hang past the wrapping width; they must not turn its end into an ellipsis.
    const double width = double(wrapWidth()) + double(kTextMargin);
    const double margin = double(kTextMargin);
    const kt8::gfx::Rect clip = canvas.clipExtents();
    // The clip is in content coordinates and the lines are in text coordinates, so a clip from 100
    // to 140 asks for the lines near 92 to 132.
    paragraphs_.forEachLineNear(clip.y - margin, clip.y + clip.height - margin,
                                [&](const kt8::gfx::TextLine& line, double paragraphTop) {
                                    if (line.text.empty()) return;
                                    canvas.drawText(line.text, style,
                                                    {margin + line.frame.x, margin + paragraphTop + line.frame.y,
                                                     std::max(width, line.frame.width), line.frame.height});
                                });
    // Filled last so that the caret lies over the text.
    if (isFirstResponder()) canvas.fillRect(kt8::toGfx(caretRect()), kt8::toGfx(UIColor::systemBlueColor()));
}
