#include "platform/keyboard/KeyboardBuilder.h"

namespace kt8 {

CGSize keyboardSize(int orientation) {
    static const SEL sizeSelector = sel_registerName("sizeForInterfaceOrientation:");
    return objc_msgSend<CGSize>(objc_getClass("UIKeyboard"), sizeSelector, orientation);
}

BuiltKeyboard buildKeyboard(int orientation, std::optional<CGRect> backdropFrame) {
    BuiltKeyboard built;
    built.orientation = orientation;
    built.size = keyboardSize(orientation);

    Class keyboardClass = objc_getClass("UIKeyboard");
    UIView* keyboard =
        static_cast<UIView*>(class_createInstance(keyboardClass ? keyboardClass : UIView::classObject()));
    built.keyboard = adopt(keyboard->initWithFrame(CGRectMake(0, 0, built.size.width, built.size.height)));

    static const SEL initSelector = sel_registerName("initWithFrame:primaryBackdrop:");
    const CGRect frame = backdropFrame.value_or(CGRectMake(0, 0, built.size.width, built.size.height));
    if (NSObject* fresh = class_createInstance(objc_getClass("UIKBInputBackdropView"))) {
        auto* backdrop = static_cast<UIView*>(objc_msgSend<id>(fresh, initSelector, frame, YES));
        built.backdrop = adopt(backdrop);
        keyboard->addSubview(backdrop);
    }

    static const SEL defaultConfig = sel_registerName("defaultConfig");
    static const SEL lightKeyboard = sel_registerName("lightKeyboard");
    if (id config = objc_msgSend<id>(objc_getClass("UIKBRenderConfig"), defaultConfig))
        built.lightKeyboard = objc_msgSend<BOOL>(config, lightKeyboard);

    built.keyplane = adopt(UIKBKeyplaneView::alloc()->initWithFrame(
        CGRectMake(0, 0, built.size.width, built.size.height), built.lightKeyboard != NO, loadedKeyboardStyle()));
    keyboard->addSubview(built.keyplane.get());
    return built;
}

}  // namespace kt8
