/*
 * Builds an alert from two labels and a list of buttons, all subviews of a dimmed view that show
 * stretches over the key window. textHeight and boxFrame derive the white box from the texts and
 * the number of buttons, and both layout and drawing start from them, so frames and painted lines
 * agree. A tap goes through buttonTapped, which tells the delegate which button was clicked and
 * then dismisses; dismissal takes the view out of its superview and tells the delegate again.
 */
#include "platform/uikit/UIAlertView.h"

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/runtime/methods.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitBridge.h"

KT8_OBJC_CLASS_IMPL(UIAlertView, UIView)
KT8_OBJC_METHOD(UIAlertView, buttonTapped, "buttonTapped:")

namespace {

constexpr CGFloat kTextInset = 16;
constexpr CGFloat kTextMargin = 20;
constexpr CGFloat kTitleGap = 4;
constexpr CGFloat kButtonHeight = 44;
constexpr double kCornerRadius = 7;
constexpr kt8::gfx::Color kHairline{0, 0, 0, 0.25};

// Missing or empty text counts as height 0, so it takes no room and brings no gap with it.
CGFloat fittedHeight(const UILabel* label, CGFloat width) {
    return label->text() && label->text()->length() ? label->sizeThatFits(CGSizeMake(width, 0)).height : 0;
}

}  // namespace

UIAlertView::UIAlertView() : titleLabel_(adopt(UILabel::alloc())), messageLabel_(adopt(UILabel::alloc())) {
    setBackgroundColor(UIColor::colorWithWhite(0, 0.4f));
    for (UILabel* label : {titleLabel_.get(), messageLabel_.get()}) {
        label->setNumberOfLines(0);
        label->setTextAlignment(NSTextAlignmentCenter);
        addSubview(label);
    }
    titleLabel_->setFont("Sans Bold 17");
    messageLabel_->setFont("Sans 13");
}

UIAlertView* UIAlertView::initWithTitle(NSString* title, NSString* message, id delegate, NSString* cancelButtonTitle,
                                        NSString* otherButtonTitle) {
    initWithFrame(CGRectZero);
    setTitle(title);
    setMessage(message);
    delegate_ = delegate;
    // Adding the cancel button first gives it index 0. Without one, cancelButtonIndex_ stays -1,
    // which matches no button, and the other button becomes index 0.
    if (cancelButtonTitle) cancelButtonIndex_ = addButtonWithTitle(cancelButtonTitle);
    if (otherButtonTitle) addButtonWithTitle(otherButtonTitle);
    return this;
}

void UIAlertView::setTitle(NSString* title) {
    titleLabel_->setText(title);
    setNeedsLayout();
}

void UIAlertView::setMessage(NSString* message) {
    messageLabel_->setText(message);
    setNeedsLayout();
}

NSInteger UIAlertView::addButtonWithTitle(NSString* title) {
    UIButton* button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setTitle(title, UIControlStateNormal);
    button->setFont("Sans 17");
    button->addTarget(this, sel_registerName("buttonTapped:"), UIControlEventTouchUpInside);
    addSubview(button);
    buttons_.emplace_back(button);
    setNeedsLayout();
    return numberOfButtons() - 1;
}

UIButton* UIAlertView::buttonAtIndex(NSInteger index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[std::size_t(index)].get() : nullptr;
}

NSString* UIAlertView::buttonTitleAtIndex(NSInteger index) const {
    const UIButton* button = buttonAtIndex(index);
    return button ? button->titleForState(UIControlStateNormal) : nullptr;
}

void UIAlertView::show() {
    UIWindow* window = UIApplication::sharedApplication()->keyWindow();
    // Being visible means having a superview, so showing an alert twice adds it once.
    if (!window || isVisible()) return;
    setFrame(window->bounds());
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    window->addSubview(this);
    // Places the labels and buttons now instead of leaving them for the next layout pass.
    layoutIfNeeded();
}

void UIAlertView::buttonTapped(UIButton* button) {
    const auto found = std::find(buttons_.begin(), buttons_.end(), button);
    if (found == buttons_.end()) return;
    const NSInteger index = static_cast<NSInteger>(found - buttons_.begin());
    // The delegate may dismiss the alert from its click callback, and the window's reference goes
    // with it; this one keeps the object alive for the call below. In that case the second
    // dismissal finds the alert no longer visible and returns, so the delegate hears of the
    // dismissal once.
    const Ref<UIAlertView> keep(this);
    if (auto* d = dynamic_cast<UIAlertViewDelegate*>(delegate_.get())) d->alertView_clickedButtonAtIndex(this, index);
    dismissWithClickedButtonIndex(index, YES);
}

void UIAlertView::dismissWithClickedButtonIndex(NSInteger index, BOOL) {
    if (!isVisible()) return;
    // The window's reference may be the last one.
    const Ref<UIAlertView> keep(this);
    // The view is gone before the delegate is told, so the callback sees isVisible as NO and can
    // show this alert again.
    removeFromSuperview();
    if (auto* d = dynamic_cast<UIAlertViewDelegate*>(delegate_.get()))
        d->alertView_didDismissWithButtonIndex(this, index);
}

CGFloat UIAlertView::textHeight() const {
    const CGFloat width = kUIAlertViewWidth - 2 * kTextInset;
    const CGFloat title = fittedHeight(titleLabel_.get(), width), message = fittedHeight(messageLabel_.get(), width);
    // The gap counts only between two texts: a title of 20 and a message of 32 give 20 + 20 + 4 +
    // 32 + 20 = 96, while the title alone gives 60.
    return kTextMargin + title + (title > 0 && message > 0 ? kTitleGap : 0) + message + kTextMargin;
}

// Two buttons share one row; one, or more than two, stack in rows of their own.
CGRect UIAlertView::boxFrame() const {
    const std::size_t rows = buttons_.size() == 2 ? 1 : buttons_.size();
    // With a text height of 96, two buttons make the box 96 + 44 = 140 high and three make it 96 +
    // 132 = 228. In a view of 320 by 480 the two-button box starts at x 25, y 170.
    const CGFloat height = textHeight() + kButtonHeight * CGFloat(rows);
    const CGRect b = bounds();
    return CGRectMake((b.size.width - kUIAlertViewWidth) / 2, (b.size.height - height) / 2, kUIAlertViewWidth, height);
}

void UIAlertView::layoutSubviews() {
    const CGRect box = boxFrame();
    const CGFloat width = kUIAlertViewWidth - 2 * kTextInset;
    const CGFloat titleHeight = fittedHeight(titleLabel_.get(), width);
    const CGFloat messageHeight = fittedHeight(messageLabel_.get(), width);
    // The steps down from here must add up as textHeight does, since the box and the button rows
    // are placed by its total.
    CGFloat y = box.origin.y + kTextMargin;
    titleLabel_->setFrame(CGRectMake(box.origin.x + kTextInset, y, width, titleHeight));
    y += titleHeight + (titleHeight > 0 && messageHeight > 0 ? kTitleGap : 0);
    messageLabel_->setFrame(CGRectMake(box.origin.x + kTextInset, y, width, messageHeight));

    const CGFloat rowsTop = box.origin.y + textHeight();
    const bool sideBySide = buttons_.size() == 2;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        UIButton* button = buttons_[i].get();
        // The font is chosen at layout because addButtonWithTitle gives every button the plain
        // one, before the cancel index is known.
        button->setFont(NSInteger(i) == cancelButtonIndex_ ? "Sans Bold 17" : "Sans 17");
        // For a box at x 25, the two buttons start at 25 and 160, each 135 wide; stacked buttons
        // take the full 270 and step down by 44.
        if (sideBySide)
            button->setFrame(CGRectMake(box.origin.x + CGFloat(i) * kUIAlertViewWidth / 2, rowsTop,
                                        kUIAlertViewWidth / 2, kButtonHeight));
        else
            button->setFrame(
                CGRectMake(box.origin.x, rowsTop + CGFloat(i) * kButtonHeight, kUIAlertViewWidth, kButtonHeight));
    }
}

void UIAlertView::drawContent(kt8::gfx::Canvas& canvas) const {
    UIView::drawContent(canvas);
    const CGRect box = boxFrame();
    canvas.fillRoundedRect(kt8::toGfx(box), kCornerRadius, {1, 1, 1, 1});
    // A hairline above every row of buttons, and between two buttons sharing a row.
    const double x = double(box.origin.x), rowsTop = double(box.origin.y + textHeight());
    const std::size_t rows = buttons_.size() == 2 ? 1 : buttons_.size();
    for (std::size_t row = 0; row < rows; ++row)
        canvas.fillRect({x, rowsTop + double(kButtonHeight) * double(row), double(kUIAlertViewWidth), 0.5}, kHairline);
    if (buttons_.size() == 2)
        canvas.fillRect({x + double(kUIAlertViewWidth) / 2, rowsTop, 0.5, double(kButtonHeight)}, kHairline);
}
