/*
 * Keeps a button's titles and title colours by control state, and draws the pair that fits its
 * present state. Touches go through UIControl, which sets the highlight that both drawing methods
 * read. Every setter here marks the button for drawing again, and the lookups run afresh at each
 * draw, so no current title or colour is stored.
 */
#include "platform/uikit/UIButton.h"

#include "platform/graphics/canvas.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitBridge.h"

KT8_OBJC_CLASS_IMPL(UIButton, UIControl)

UIButton* UIButton::buttonWithType(UIButtonType type) {
    Ref<UIButton> button = adopt(alloc());
    button->type_ = type;
    return std::move(button).autorelease();
}

void UIButton::setTitle(NSString* title, NSUInteger state) {
    // Null drops the entry, so the state falls back to the normal title. Dropping the normal one
    // leaves states without an entry of their own with no title.
    if (title)
        titles_[state] = title;
    else
        titles_.erase(state);
    // Compares pointers, not text: the label follows the normal title only while it is still the
    // object this button put there. A label set by someone else is left alone.
    if (accessibilityLabel() == automaticLabel_.get()) {
        automaticLabel_ = titleForState(UIControlStateNormal);
        setAccessibilityLabel(automaticLabel_.get());
    }
    setNeedsDisplay();
}

NSString* UIButton::titleForState(NSUInteger state) const {
    auto found = titles_.find(state);
    // The state is matched as a whole mask. Highlighted and selected together is 1 | 4 = 5; with
    // no entry for 5 the lookup goes straight to normal, never to the entry for 1 or 4.
    if (found == titles_.end()) found = titles_.find(UIControlStateNormal);
    return found == titles_.end() ? nullptr : found->second.get();
}

void UIButton::setTitleColor(UIColor* color, NSUInteger state) {
    if (color)
        titleColors_[state] = color;
    else
        titleColors_.erase(state);
    setNeedsDisplay();
}

UIColor* UIButton::titleColorForState(NSUInteger state) const {
    auto found = titleColors_.find(state);
    if (found == titleColors_.end()) found = titleColors_.find(UIControlStateNormal);
    if (found != titleColors_.end()) return found->second.get();
    // Custom buttons start white, system buttons in the accent colour.
    return type_ == UIButtonTypeSystem ? UIColor::systemBlueColor() : UIColor::whiteColor();
}

void UIButton::setFont(std::string font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void UIButton::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesBegan(touches, event);
    setNeedsDisplay();
}

void UIButton::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesEnded(touches, event);
    setNeedsDisplay();
}

void UIButton::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesCancelled(touches, event);
    setNeedsDisplay();
}

void UIButton::drawContent(kt8::gfx::Canvas& canvas) const {
    UIView::drawContent(canvas);
    const NSString* title = currentTitle();
    if (!title) return;
    kt8::gfx::Color color = kt8::toGfx(currentTitleColor());
    // Counts only a colour set for exactly this state. A disabled button that borrows a normal
    // colour of alpha 1 is drawn at 0.35; one with its own disabled colour is drawn as given.
    // Disabled is tested first, so the two fades never multiply.
    const bool ownColor = titleColors_.count(state()) != 0;
    // Without a colour of their own, a pressed system button fades and a disabled one greys.
    if (!ownColor && !isEnabled())
        color.alpha *= 0.35;
    else if (!ownColor && isHighlighted() && type_ == UIButtonTypeSystem)
        color.alpha *= 0.2;
    canvas.drawText(title->string(), {font_, color, kt8::gfx::TextAlignment::Center}, kt8::toGfx(bounds()));
}

void UIButton::drawOverlay(kt8::gfx::Canvas& canvas) const {
    // A pressed custom button darkens as a whole, so it reads as pressed whatever its colours.
    if (isHighlighted() && type_ == UIButtonTypeCustom) canvas.fillRect(kt8::toGfx(bounds()), {0, 0, 0, 0.2});
}
