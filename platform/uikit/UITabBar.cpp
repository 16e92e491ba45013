/*
 * Draws a row of equal-width tabs and turns a touch on one of them into a selection. setItems
 * builds one button per item, and layoutSubviews spaces the buttons out. A touch goes from a
 * button's selectItem to the bar's tapped, which records the item and then tells the delegate. The
 * buttons hold no selection of their own: as they draw, they ask the bar, found as their
 * superview, which item is selected and in what colour.
 */
#include "platform/uikit/UITabBar.h"

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/runtime/methods.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitBridge.h"

KT8_OBJC_CLASS_IMPL(UITabBarButton, UIControl)
KT8_OBJC_METHOD(UITabBarButton, selectItem, "selectItem")
KT8_OBJC_CLASS_IMPL(UITabBar, UIView)

namespace {

constexpr double kImageSide = 30;
constexpr double kImageTop = 4;
constexpr const char* kTitleFont = "Sans 10";

// The pointer test also makes two missing titles equal; a missing title and a present one differ.
bool sameText(const NSString* a, const NSString* b) { return a == b || (a && b && a->isEqualToString(b)); }

}  // namespace

UITabBarButton* UITabBarButton::initWithItem(UITabBarItem* item) {
    initWithFrame(CGRectZero);
    item_ = item;
    setAccessibilityLabel(item->title());
    addTarget(this, sel_registerName("selectItem"), UIControlEventTouchUpInside);
    return this;
}

void UITabBarButton::selectItem() {
    if (auto* bar = dynamic_cast<UITabBar*>(superview())) bar->tapped(item_.get());
}

// Without a bar above it there is nothing to ask for the selection or colour, so a detached button
// draws nothing.
void UITabBarButton::drawContent(kt8::gfx::Canvas& canvas) const {
    const auto* bar = dynamic_cast<const UITabBar*>(superview());
    if (!bar) return;
    const bool selected = bar->selectedItem() == item_.get();
    const kt8::gfx::Color color = kt8::toGfx(bar->colorForItem(item_.get()));
    const double width = double(bounds().size.width), height = double(bounds().size.height);
    const UIImage* image = selected && item_->selectedImage() ? item_->selectedImage() : item_->image();
    if (const auto pixels = image ? image->CGImage()->pixels() : nullptr) {
        // The picture keeps its proportions inside a square above the title.
        const CGSize size = image->size();
        // Shrinks but never enlarges, and the floor of 1 keeps a zero side from dividing. A 60 by
        // 40 image gets min(1, 0.5, 0.75) = 0.5, so it is drawn 30 by 20, its top at 4 + (30 - 20)
        // / 2 = 9.
        const double fit = std::min(
            {1.0, kImageSide / std::max(1.0, double(size.width)), kImageSide / std::max(1.0, double(size.height))});
        const double w = double(size.width) * fit, h = double(size.height) * fit;
        canvas.drawBitmap(*pixels, {(width - w) / 2, kImageTop + (kImageSide - h) / 2, w, h});
    }
    if (const NSString* title = item_->title())
        canvas.drawText(title->string(), {kTitleFont, color, kt8::gfx::TextAlignment::Center},
                        {0, height - 15, width, 12});
}

UITabBar::UITabBar() { setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin); }

void UITabBar::setItems(std::vector<Ref<UITabBarItem>> items) {
    // The tab bar controller passes its list at every layout, so an unchanged one must keep its
    // buttons instead of building new ones each time.
    if (items == items_) return;
    items_ = std::move(items);
    for (const Ref<UITabBarButton>& button : buttons_) button->removeFromSuperview();
    buttons_.clear();
    for (const Ref<UITabBarItem>& item : items_) {
        buttons_.push_back(adopt(UITabBarButton::alloc()->initWithItem(item.get())));
        addSubview(buttons_.back().get());
    }
    // The selection survives a new list that still holds its item; otherwise no tab is selected,
    // and the delegate is not told.
    if (std::find(items_.begin(), items_.end(), selected_) == items_.end()) selected_ = nullptr;
    setNeedsLayout();
    setNeedsDisplay();
}

// Does not call the delegate, so the controller can set the selection from inside its own delegate
// call without starting another.
void UITabBar::setSelectedItem(UITabBarItem* item) {
    if (selected_.get() == item) return;
    selected_ = item;
    setNeedsDisplay();
}

void UITabBar::setTintColor(UIColor* color) {
    tintColor_ = color;
    setNeedsDisplay();
}

void UITabBar::setBarTintColor(UIColor* color) {
    barTintColor_ = color;
    setNeedsDisplay();
}

UIColor* UITabBar::colorForItem(const UITabBarItem* item) const {
    // With nothing selected, a null item would equal the null selection, hence the first test.
    if (item && item == selected_.get()) return tintColor_ ? tintColor_.get() : UIColor::systemBlueColor();
    return UIColor::colorWithWhite(0.57f, 1);
}

void UITabBar::tapped(UITabBarItem* item) {
    // The delegate may drop the last other reference to the bar while this call is still running.
    const Ref<UITabBar> keep(this);
    setSelectedItem(item);
    if (UITabBarDelegate* delegate = delegate_.get()) delegate->tabBarDidSelectItem(this, item);
}

// Four tabs in a width of 320 get 80 each. The accessibility label doubles as the record of the
// title last seen, so a changed title is noticed and its button drawn again.
void UITabBar::layoutSubviews() {
    const CGRect b = bounds();
    const CGFloat width = buttons_.empty() ? 0 : b.size.width / CGFloat(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        UITabBarButton* button = buttons_[i].get();
        button->setFrame(CGRectMake(width * CGFloat(i), 0, width, b.size.height));
        if (!sameText(button->accessibilityLabel(), button->item()->title())) {
            button->setAccessibilityLabel(button->item()->title());
            button->setNeedsDisplay();
        }
    }
    // Items do not tell the bar when they change, so it looks again at every pass.
    setNeedsLayout();
}

void UITabBar::drawContent(kt8::gfx::Canvas& canvas) const {
    const double width = double(bounds().size.width), height = double(bounds().size.height);
    canvas.fillRect({0, 0, width, height},
                    barTintColor_ ? kt8::toGfx(barTintColor_.get()) : kt8::gfx::Color{0.97, 0.97, 0.97, 1});
    canvas.fillRect({0, 0, width, 0.5}, {0, 0, 0, 0.3});
}
