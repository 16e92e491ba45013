#pragma once
// What a screen puts on its bars: bar buttons, its navigation item and its tab bar item.
// Bars read them whenever they lay out, so a change shows at the next frame.
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"

enum UIBarButtonItemStyle : NSInteger {
    UIBarButtonItemStylePlain = 0,
    UIBarButtonItemStyleBordered = 1,
    UIBarButtonItemStyleDone = 2,
};

class UIBarButtonItem : public NSObject {
    KT8_OBJC_CLASS(UIBarButtonItem)
public:
    // The target is not kept; once it has gone the item sends nothing.
    UIBarButtonItem* initWithTitle(NSString* title, NSInteger style, id target, SEL action);

    NSString* title() const { return title_.get(); }
    void setTitle(NSString* title);
    NSInteger style() const { return style_; }
    UIColor* tintColor() const { return tintColor_.get(); }
    void setTintColor(UIColor* color);
    BOOL isEnabled() const { return enabled_; }
    void setEnabled(BOOL enabled);
    id target() const { return target_.get(); }
    SEL action() const { return action_; }

private:
    Ref<NSString> title_;
    NSInteger style_ = UIBarButtonItemStylePlain;
    Ref<UIColor> tintColor_;
    BOOL enabled_ = YES;
    WeakRef<NSObject> target_;
    SEL action_ = nullptr;
};

class UINavigationItem : public NSObject {
    KT8_OBJC_CLASS(UINavigationItem)
public:
    NSString* title() const { return title_.get(); }
    void setTitle(NSString* title);
    UIBarButtonItem* leftBarButtonItem() const { return left_.get(); }
    void setLeftBarButtonItem(UIBarButtonItem* item);
    UIBarButtonItem* rightBarButtonItem() const { return right_.get(); }
    void setRightBarButtonItem(UIBarButtonItem* item);

private:
    Ref<NSString> title_;
    Ref<UIBarButtonItem> left_, right_;
};

class UITabBarItem : public NSObject {
    KT8_OBJC_CLASS(UITabBarItem)
public:
    UITabBarItem* initWithTitle(NSString* title, UIImage* image, UIImage* selectedImage);
    NSString* title() const { return title_.get(); }
    void setTitle(NSString* title);
    UIImage* image() const { return image_.get(); }
    UIImage* selectedImage() const { return selectedImage_.get(); }

private:
    Ref<NSString> title_;
    Ref<UIImage> image_, selectedImage_;
};
