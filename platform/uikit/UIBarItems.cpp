#include "platform/uikit/UIBarItems.h"

KT8_OBJC_CLASS_IMPL(UIBarButtonItem, NSObject)
KT8_OBJC_CLASS_IMPL(UINavigationItem, NSObject)
KT8_OBJC_CLASS_IMPL(UITabBarItem, NSObject)

UIBarButtonItem* UIBarButtonItem::initWithTitle(NSString* title, NSInteger style, id target, SEL action) {
    title_ = title;
    style_ = style;
    target_ = target;
    action_ = action;
    return this;
}

UITabBarItem* UITabBarItem::initWithTitle(NSString* title, UIImage* image, UIImage* selectedImage) {
    title_ = title;
    image_ = image;
    selectedImage_ = selectedImage;
    return this;
}
