#include "platform/uikit/UINavigationBar.h"

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/runtime/methods.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitBridge.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/TargetAction.h"

// The selector names registered here are the ones that initWithItem and backButtonItem look up, so
// they must be changed together.
KT8_OBJC_CLASS_IMPL(UINavigationButton, UIControl)
KT8_OBJC_METHOD(UINavigationButton, sendItemAction, "sendItemAction")
KT8_OBJC_CLASS_IMPL(UINavigationBar, UIView)
KT8_OBJC_METHOD(UINavigationBar, goBack, "goBack")

namespace {

constexpr const char* kButtonFont = "Sans 17";
constexpr const char* kTitleFont = "Sans Bold 17";
constexpr CGFloat kSideMargin = 8;
constexpr CGFloat kButtonPadding = 8;

// Two null texts are equal; a null and an empty one are not.
bool sameText(const NSString* a, const NSString* b) { return a == b || (a && b && a->isEqualToString(b)); }

}  // namespace

CGFloat UINavigationBarHeightForScreen() {
    const bool turnedPhone = kt8::screenTraits().idiom != UIUserInterfaceIdiomPad &&
                             UIInterfaceOrientationIsLandscape(kt8::screenOrientation());
    return turnedPhone ? kUINavigationBarCompactHeight : kUINavigationBarHeight;
}

UINavigationButton* UINavigationButton::initWithItem(UIBarButtonItem* item) {
    initWithFrame(CGRectZero);
    item_ = item;
    addTarget(this, sel_registerName("sendItemAction"), UIControlEventTouchUpInside);
    // Gives the button its title, enabled state and a tint before a bar has supplied its own.
    update(nullptr);
    return this;
}

void UINavigationButton::update(UIColor* barTint) {
    // The item's own tint wins over the bar's, and system blue is the last resort.
    UIColor* tint = item_->tintColor() ? item_->tintColor() : barTint ? barTint : UIColor::systemBlueColor();
    // The accessibility label doubles as the record of the title last shown. Tints are compared by
    // description, so an equal colour in another object causes no redraw.
    const bool changed = !sameText(accessibilityLabel(), item_->title()) || isEnabled() != item_->isEnabled() ||
                         !tint_ || tint_->description() != tint->description();
    if (!changed) return;
    setAccessibilityLabel(item_->title());
    setEnabled(item_->isEnabled());
    tint_ = tint;
    setNeedsDisplay();
}

CGFloat UINavigationButton::preferredWidth() const {
    const NSString* title = item_->title();
    const double text = title ? kt8::gfx::measureText(title->string(), kButtonFont).width : 0;
    // A short title still gets a button at least as wide as the bar's standard height.
    return std::max<CGFloat>(kUINavigationBarHeight, CGFloat(text) + 2 * kButtonPadding);
}

// The sender is the bar item, not this button.
void UINavigationButton::sendItemAction() { kt8::sendAction(item_->action(), item_->target(), item_.get()); }

void UINavigationButton::drawContent(kt8::gfx::Canvas& canvas) const {
    UIView::drawContent(canvas);
    const NSString* title = item_->title();
    if (!title) return;
    kt8::gfx::Color color = kt8::toGfx(tint_.get());
    if (!isEnabled())
        color.alpha *= 0.35;
    else if (isHighlighted())
        color.alpha *= 0.2;
    canvas.drawText(title->string(), {kButtonFont, color, kt8::gfx::TextAlignment::Center}, kt8::toGfx(bounds()));
}

UINavigationBar::UINavigationBar() : titleLabel_(adopt(UILabel::alloc())) {
    titleLabel_->setFont(kTitleFont);
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    addSubview(titleLabel_.get());
}

void UINavigationBar::setBarTintColor(UIColor* color) {
    barTintColor_ = color;
    setNeedsDisplay();
}

void UINavigationBar::setTintColor(UIColor* color) {
    tintColor_ = color;
    // The tint reaches the buttons through update during layout, so a redraw of the bar alone
    // would not show it.
    setNeedsLayout();
}

void UINavigationBar::setTranslucent(BOOL translucent) {
    translucent_ = translucent;
    if (superview()) superview()->setNeedsLayout();
    setNeedsDisplay();
}

void UINavigationBar::setItems(std::vector<Ref<UINavigationItem>> items) {
    items_ = std::move(items);
    setNeedsLayout();
    setNeedsDisplay();
}

void UINavigationBar::goBack() {
    UINavigationItem* top = topItem();
    // The last remaining item is never popped.
    if (!top || !backItem()) return;
    // The delegate may drop the last outside reference to the bar, which is still used after the
    // call.
    const Ref<UINavigationBar> keep(this);
    // A refusal leaves the items as they are; without a delegate the pop goes ahead.
    if (UINavigationBarDelegate* delegate = delegate_.get();
        delegate && !delegate->navigationBarShouldPopItem(this, top))
        return;
    items_.pop_back();
    setNeedsLayout();
    setNeedsDisplay();
}

UIBarButtonItem* UINavigationBar::backButtonItem() {
    UINavigationItem* back = backItem();
    // The same button item is kept while the same item lies beneath the top, because showButton
    // compares by identity and a new one would rebuild the button at each pass. Callers must make
    // sure that there is a back item, as its title is read below.
    if (backButtonFor_.get() != back || !backButtonItem_) {
        backButtonFor_ = back;
        backButtonItem_ = adopt(UIBarButtonItem::alloc()->initWithTitle(nullptr, UIBarButtonItemStylePlain, this,
                                                                        sel_registerName("goBack")));
    }
    NSString* title = back->title() ? back->title() : "Back"_ns;
    if (!sameText(backButtonItem_->title(), title)) backButtonItem_->setTitle(title);
    return backButtonItem_.get();
}

void UINavigationBar::showButton(Ref<UINavigationButton>& slot, UIBarButtonItem* item) {
    // Layout calls this at every pass; only a change of item is a change on the screen.
    if ((slot ? slot->item() : nullptr) == item) return;
    // The old button has to leave the view tree before the slot lets go of it.
    if (slot) slot->removeFromSuperview();
    slot = item ? adopt(UINavigationButton::alloc()->initWithItem(item)) : nullptr;
    if (slot) addSubview(slot.get());
    setNeedsDisplay();
}

void UINavigationBar::layoutSubviews() {
    UINavigationItem* top = topItem();
    // An item's own left button takes the place of the back button.
    UIBarButtonItem* leftItem = top ? top->leftBarButtonItem() : nullptr;
    if (!leftItem && backItem()) leftItem = backButtonItem();
    showButton(left_, leftItem);
    showButton(right_, top ? top->rightBarButtonItem() : nullptr);

    const CGFloat width = bounds().size.width, height = bounds().size.height;
    CGFloat leftEnd = kSideMargin, rightStart = width - kSideMargin;
    if (left_) {
        // Updated before it is measured, and at every pass, since the item's title, tint or
        // enabled state may have changed while the item stayed the same.
        left_->update(tintColor_.get());
        left_->setFrame(CGRectMake(kSideMargin, 0, left_->preferredWidth(), height));
        leftEnd = kSideMargin + left_->preferredWidth();
    }
    if (right_) {
        right_->update(tintColor_.get());
        rightStart = width - kSideMargin - right_->preferredWidth();
        right_->setFrame(CGRectMake(rightStart, 0, right_->preferredWidth(), height));
    }

    // The title stays centred on the bar, narrowed evenly to clear the wider side's button.
    const CGFloat inset = std::max(leftEnd, width - rightStart) + kSideMargin;
    // On a bar 320 wide with only a left button of 60, leftEnd is 68 and the right side takes 8,
    // so the inset is 76 and the title gets 168. On a bar too narrow for both insets the width
    // stops at zero.
    titleLabel_->setFrame(CGRectMake(inset, 0, std::max<CGFloat>(0, width - 2 * inset), height));
    NSString* title = top ? top->title() : nullptr;
    // setText asks for a redraw even for the same text, hence the comparison.
    if (!sameText(titleLabel_->text(), title)) titleLabel_->setText(title);

    // Items do not tell the bar when they change, so it looks again at every pass.
    setNeedsLayout();
}

// Reaches above the bounds by the status bar's height, to match the strip that drawContent fills
// there.
CGRect UINavigationBar::paintedBounds() const {
    const CGFloat status = kt8::screenTraits().statusBarHeight;
    const CGRect b = bounds();
    return CGRectMake(b.origin.x, b.origin.y - status, b.size.width, b.size.height + status);
}

void UINavigationBar::drawContent(kt8::gfx::Canvas& canvas) const {
    const double width = double(bounds().size.width), height = double(bounds().size.height);
    const double status = double(kt8::screenTraits().statusBarHeight);
    kt8::gfx::Color background = barTintColor_ ? kt8::toGfx(barTintColor_.get()) : kt8::gfx::Color{0.97, 0.97, 0.97, 1};
    if (translucent_) background.alpha *= 0.92;
    // The bar's colour runs up behind the device's status bar, which the device draws over it.
    canvas.fillRect({0, -status, width, height + status}, background);
    // A faint half-point line along the bottom edge, inside the bounds, sets the bar off from the
    // content.
    canvas.fillRect({0, height - 0.5, width, 0.5}, {0, 0, 0, 0.3});
}
