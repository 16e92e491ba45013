#pragma once
// The bar at the top of a navigation stack: the status bar strip above it, the top item's title
// in the middle, its bar buttons at the sides. The bar re-reads its items at every layout pass,
// so a changed title or button shows at the next frame.
#include <vector>

#include "platform/uikit/UIBarItems.h"
#include "platform/uikit/UIControl.h"

class UILabel;
class UINavigationBar;

// The bar's height below the status bar.
inline constexpr CGFloat kUINavigationBarHeight = 44;
// A turned phone has little height to spare, and its bars are shorter; a pad keeps the full one.
inline constexpr CGFloat kUINavigationBarCompactHeight = 32;

// The bar's height below the status bar as the screen stands now.
CGFloat UINavigationBarHeightForScreen();

class UINavigationBarDelegate {
public:
    virtual ~UINavigationBarDelegate() = default;
    // The back button was tapped; answers whether the bar should still drop its top item
    // itself (a controller that changes the bar's items answers NO).
    virtual BOOL navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) = 0;
};

// A bar button on the bar: tapping it sends its item's action to the item's target.
class UINavigationButton : public UIControl {
    KT8_OBJC_CLASS(UINavigationButton)
public:
    UINavigationButton* initWithItem(UIBarButtonItem* item);
    UIBarButtonItem* item() const { return item_.get(); }
    // Takes the item's title, enabled state and tint (falling back to the bar's).
    void update(UIColor* barTint);
    CGFloat preferredWidth() const;
    // Its own touch-up-inside action: sends the item's action to the item's target.
    void sendItemAction();

protected:
    void drawContent(kt8::gfx::Canvas& canvas) const override;

private:
    Ref<UIBarButtonItem> item_;
    Ref<UIColor> tint_;
};

class UINavigationBar : public UIView {
    KT8_OBJC_CLASS(UINavigationBar)
public:
    UINavigationBar();

    // The bar's background colour; a light grey when none is set.
    UIColor* barTintColor() const { return barTintColor_.get(); }
    void setBarTintColor(UIColor* color);
    // The colour of bar buttons without a tint of their own; the system blue when none is set.
    UIColor* tintColor() const { return tintColor_.get(); }
    void setTintColor(UIColor* color);
    // A translucent bar lets the screen below extend under it; opaque bars push it down.
    BOOL isTranslucent() const { return translucent_; }
    void setTranslucent(BOOL translucent);

    const std::vector<Ref<UINavigationItem>>& items() const { return items_; }
    void setItems(std::vector<Ref<UINavigationItem>> items);
    UINavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back().get(); }
    UINavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get(); }
    UINavigationBarDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(UINavigationBarDelegate* delegate) { delegate_ = delegate; }

    // What the bar shows now: its title and its button controls (null where there is none).
    UILabel* titleLabel() const { return titleLabel_.get(); }
    UINavigationButton* leftButton() const { return left_.get(); }
    UINavigationButton* rightButton() const { return right_.get(); }

    void layoutSubviews() override;

    // The action of the back button.
    void goBack();

protected:
    void drawContent(kt8::gfx::Canvas& canvas) const override;
    // The bar runs up behind the status bar.
    CGRect paintedBounds() const override;

private:
    UIBarButtonItem* backButtonItem();
    void showButton(Ref<UINavigationButton>& slot, UIBarButtonItem* item);

    Ref<UIColor> barTintColor_, tintColor_;
    BOOL translucent_ = YES;
    std::vector<Ref<UINavigationItem>> items_;
    WeakRef<UINavigationBarDelegate> delegate_;
    Ref<UILabel> titleLabel_;
    Ref<UINavigationButton> left_, right_;
    Ref<UIBarButtonItem> backButtonItem_;
    Ref<UINavigationItem> backButtonFor_;
};
