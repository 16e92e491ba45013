/*
 * Holds what bar buttons, navigation items and tab bar items show. The setters store the new value
 * and then go through showChange, which marks the screen on the shared application; the
 * initialisers store and mark nothing.
 */
#include "platform/uikit/UIBarItems.h"

#include "platform/uikit/UIApplication.h"

KT8_OBJC_CLASS_IMPL(UIBarButtonItem, NSObject)
KT8_OBJC_CLASS_IMPL(UINavigationItem, NSObject)
KT8_OBJC_CLASS_IMPL(UITabBarItem, NSObject)

UIBarButtonItem* UIBarButtonItem::initWithTitle(NSString* title, NSInteger style, id target, SEL action) {
    // Stored directly rather than through the setters, so filling in an item asks for no frame.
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

// Every change that a bar shows asks for a new frame; the bar picks it up as it lays out.
namespace {
// An item has no link to the bar that shows it, so it cannot mark just that bar's area. It marks
// the whole screen, even when the new value equals the old.
void showChange() { UIApplication::sharedApplication()->setNeedsDisplay(); }
}  // namespace

void UIBarButtonItem::setTitle(NSString* title) {
    title_ = title;
    showChange();
}

void UIBarButtonItem::setTintColor(UIColor* color) {
    tintColor_ = color;
    showChange();
}

void UIBarButtonItem::setEnabled(BOOL enabled) {
    enabled_ = enabled;
    showChange();
}

void UINavigationItem::setTitle(NSString* title) {
    title_ = title;
    showChange();
}

void UINavigationItem::setLeftBarButtonItem(UIBarButtonItem* item) {
    left_ = item;
    showChange();
}

void UINavigationItem::setRightBarButtonItem(UIBarButtonItem* item) {
    right_ = item;
    showChange();
}

void UITabBarItem::setTitle(NSString* title) {
    title_ = title;
    showChange();
}
