#pragma once
// The bar of tabs at the bottom of a tab bar controller: one control per item, the selected one
// in the tint colour with its selected image. It re-reads its items at every layout pass.
#include <vector>

#include "platform/uikit/UIBarItems.h"
#include "platform/uikit/UIControl.h"

class UITabBar;

inline constexpr CGFloat kUITabBarHeight = 49;

class UITabBarDelegate {
public:
    virtual ~UITabBarDelegate() = default;
    virtual void tabBarDidSelectItem(UITabBar* tabBar, UITabBarItem* item) = 0;
};

// One tab: its item's image above its title.
class UITabBarButton : public UIControl {
    KT8_OBJC_CLASS(UITabBarButton)
public:
    UITabBarButton* initWithItem(UITabBarItem* item);
    UITabBarItem* item() const { return item_.get(); }
    // Its own touch-up-inside action: selects its item in the tab bar.
    void selectItem();

protected:
    void drawContent(kt8::gfx::Canvas& canvas) const override;

private:
    Ref<UITabBarItem> item_;
};

class UITabBar : public UIView {
    KT8_OBJC_CLASS(UITabBar)
public:
    UITabBar();

    const std::vector<Ref<UITabBarItem>>& items() const { return items_; }
    void setItems(std::vector<Ref<UITabBarItem>> items);
    UITabBarItem* selectedItem() const { return selected_.get(); }
    void setSelectedItem(UITabBarItem* item);
    // The selected tab's colour; the system blue when none is set.
    UIColor* tintColor() const { return tintColor_.get(); }
    void setTintColor(UIColor* color);
    // The bar's background; a light grey when none is set.
    UIColor* barTintColor() const { return barTintColor_.get(); }
    void setBarTintColor(UIColor* color);
    UITabBarDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(UITabBarDelegate* delegate) { delegate_ = delegate; }

    const std::vector<Ref<UITabBarButton>>& buttons() const { return buttons_; }
    // The colour a tab's title and image take.
    UIColor* colorForItem(const UITabBarItem* item) const;

    void layoutSubviews() override;

protected:
    void drawContent(kt8::gfx::Canvas& canvas) const override;

private:
    friend class UITabBarButton;
    void tapped(UITabBarItem* item);

    std::vector<Ref<UITabBarItem>> items_;
    std::vector<Ref<UITabBarButton>> buttons_;
    Ref<UITabBarItem> selected_;
    Ref<UIColor> tintColor_, barTintColor_;
    WeakRef<UITabBarDelegate> delegate_;
};
