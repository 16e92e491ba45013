#include "platform/keyboard/KeyboardClasses.h"

#include "platform/uikit/UIView.h"

namespace kt8 {

namespace {

// Phone sizes answer until loadKeyboardFramework puts other metrics here; a later load replaces
// them for the queries after it.
KeyboardMetrics activeMetrics = kPhoneKeyboard;

// +[UIKeyboard sizeForInterfaceOrientation:]
CGSize keyboardSizeForInterfaceOrientation(id, SEL, int orientation) {
    return UIInterfaceOrientationIsLandscape(orientation) ? activeMetrics.landscape : activeMetrics.portrait;
}

class UIKBInputBackdropView : public UIView {};

// -[UIKBInputBackdropView initWithFrame:primaryBackdrop:]: the backdrop always carries its own
// frosted layer, so anything added later lies above a child of the platform's own.
id backdropInitWithFramePrimaryBackdrop(id self, SEL, CGRect frame, BOOL primary) {
    auto* backdrop = static_cast<UIView*>(self);
    backdrop->initWithFrame(frame);
    // Sized from the bounds, not the frame: a backdrop placed at y 50 must still have its frost
    // start at its own 0, 0.
    const Ref<UIView> frost = adopt(UIView::alloc()->initWithFrame(backdrop->bounds()));
    frost->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    frost->setBackgroundColor(primary ? UIColor::colorWithRed(0.82, 0.835, 0.86, 0.94)
                                      : UIColor::colorWithRed(0.74, 0.76, 0.79, 0.94));
    backdrop->addSubview(frost);
    return backdrop;
}

class UIKBRenderConfig : public NSObject {};

// -[UIKBRenderConfig lightKeyboard]: the system's own keyboard is the light one.
BOOL renderConfigLightKeyboard(id, SEL) { return YES; }

// +[UIKBRenderConfig defaultConfig]
id renderConfigDefaultConfig(id self, SEL) {
    // In a class method self is the class, so that is what gets instantiated. The caller receives
    // an autoreleased object and owns nothing.
    return adopt(class_createInstance(static_cast<Class>(static_cast<NSObject*>(self)))).autorelease();
}

// The argument types are deduced from the function, so the encoding registered with the runtime
// cannot drift from its signature.
template <class R, class... Args>
void addMethod(Class cls, const char* selector, R (*imp)(id, SEL, Args...)) {
    class_addMethod(cls, sel_registerName(selector), kt8_imp(imp), methodEncodingOf<R, id, SEL, Args...>().c_str());
}

}  // namespace

KeyboardStyle loadedKeyboardStyle() { return activeMetrics.style; }

void loadKeyboardFramework(const KeyboardMetrics& metrics, const std::set<std::string>& absent) {
    activeMetrics = metrics;
    if (!absent.count("UIKeyboard")) {
        Class keyboard = kt8_registerClass("UIKeyboard", UIView::classObject(), [] { return new UIView; });
        // Class methods live on the metaclass, which object_getClass returns for a class.
        addMethod(object_getClass(keyboard), "sizeForInterfaceOrientation:", keyboardSizeForInterfaceOrientation);
    }
    if (!absent.count("UIKBInputBackdropView")) {
        Class backdrop =
            kt8_registerClass("UIKBInputBackdropView", UIView::classObject(), [] { return new UIKBInputBackdropView; });
        addMethod(backdrop, "initWithFrame:primaryBackdrop:", backdropInitWithFramePrimaryBackdrop);
    }
    if (!absent.count("UIKBRenderConfig")) {
        Class config =
            kt8_registerClass("UIKBRenderConfig", NSObject::classObject(), [] { return new UIKBRenderConfig; });
        addMethod(config, "lightKeyboard", renderConfigLightKeyboard);
        addMethod(object_getClass(config), "defaultConfig", renderConfigDefaultConfig);
    }
}

}  // namespace kt8
