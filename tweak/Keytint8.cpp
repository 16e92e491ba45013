// Keytint8: lays the owner's colour and/or picture on every keyboard backdrop a process builds.
// Loaded into apps by the substrate loader; everything happens through the three replacements
// and three added methods installed by the initialiser at the end of this file.
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLog.h"
#include "platform/runtime/substrate.h"
#include "platform/uikit/UIGeometry.h"
#include "platform/uikit/UIImageView.h"
#include "shared/Keytint8Files.h"

// Set once a backdrop initialisation has found colour mode on; stays set for the process's life.
extern "C" {
__attribute__((visibility("default"))) BOOL GlobalisSwitch = NO;
}

static IMP _sizeForInterfaceOrientation_orig;
static IMP _initWithFrame_primaryBackdrop_orig;
static IMP _lightKeyboard_orig;

static const CGFloat kColorViewSide = 1024;
static const NSUInteger kBackgroundImageMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin |
                                               UIViewAutoresizingFlexibleHeight |
                                               UIViewAutoresizingFlexibleBottomMargin;

static SEL selector(const char* name) { return sel_registerName(name); }

// A value of a type that has no number (data, date, array, dictionary) reads as a missing key
// would, instead of stopping the app that builds the keyboard.
static float componentValue(NSDictionary* settings, NSString* key) {
    NSObject* value = settings ? settings->valueForKey(key) : nil;
    return value ? value->floatValue() : 0.0f;
}

static CGSize replaced_sizeForInterfaceOrientation(id self, SEL _cmd, int orientation) {
    const CGSize logged = kt8_callIMP<CGSize>(_sizeForInterfaceOrientation_orig, self, _cmd, orientation);
    NSLog("updateFrame=======rect:%@"_ns, NSStringFromCGSize(logged));
    return kt8_callIMP<CGSize>(_sizeForInterfaceOrientation_orig, self, _cmd, orientation);
}

static BOOL isSwitch(id, SEL) {
    if (!NSFileManager::defaultManager()->fileExistsAtPath(kKT8SettingsPath)) return NO;
    NSDictionary* settings = NSDictionary::dictionaryWithContentsOfFile(kKT8SettingsPath);
    if (settings && settings->valueForKey(kKT8ColorModeKey) && settings->valueForKey(kKT8RedKey)) {
        GlobalisSwitch = YES;
        return YES;
    }
    return NO;
}

static BOOL isImageSwitch(id, SEL) {
    if (!NSFileManager::defaultManager()->fileExistsAtPath(kKT8SettingsPath)) return NO;
    NSDictionary* settings = NSDictionary::dictionaryWithContentsOfFile(kKT8SettingsPath);
    return settings && settings->valueForKey(kKT8ImageModeKey) ? YES : NO;
}

static id getColorFromLocalsetting(id, SEL) {
    NSMutableDictionary* settings = NSMutableDictionary::alloc()->initWithContentsOfFile(kKT8SettingsPath);
    if (settings) settings->autorelease();
    const float red = componentValue(settings, kKT8RedKey);
    const float green = componentValue(settings, kKT8GreenKey);
    const float blue = componentValue(settings, kKT8BlueKey);
    const float alpha = componentValue(settings, kKT8AlphaKey);
    return UIColor::colorWithRed(red, green, blue, alpha);
}

static id replaced_initWithFrame_primaryBackdrop(id self, SEL _cmd, CGRect frame, BOOL primary) {
    // The mode tests below are sent to the receiver even when its initialiser gave it up.
    const Ref<NSObject> receiver(self);
    auto* backdrop =
        static_cast<UIView*>(kt8_callIMP<id>(_initWithFrame_primaryBackdrop_orig, self, _cmd, frame, primary));

    if (objc_msgSend<BOOL>(self, selector("isSwitch"))) {
        UIColor* color = objc_msgSend<UIColor*>(self, selector("getColorFromLocalsetting"));
        if (backdrop) backdrop->setBackgroundColor(color);
        UIView* colorView = UIView::alloc()->initWithFrame(CGRectMake(0, 0, kColorViewSide, kColorViewSide));
        colorView->autorelease();
        colorView->setBackgroundColor(objc_msgSend<UIColor*>(self, selector("getColorFromLocalsetting")));
        if (backdrop) backdrop->addSubview(colorView);
    }

    if (objc_msgSend<BOOL>(self, selector("isImageSwitch"))) {
        UIImage* picture =
            UIImage::imageWithContentsOfFile(NSString::stringWithFormat(kKT8PicturePathFormat, kKT8PictureFolder));
        UIImageView* imageView = UIImageView::alloc()->initWithImage(picture);
        imageView->setFrame(frame);
        imageView->setAutoresizingMask(kBackgroundImageMask);
        // The picture is the one the owner framed: it keeps its proportions and covers the
        // backdrop, whatever the keyboard's shape in either orientation, cut to the backdrop.
        imageView->setContentMode(UIViewContentModeScaleAspectFill);
        imageView->setClipsToBounds(YES);
        if (backdrop) backdrop->addSubview(imageView);
        imageView->release();
    }
    return backdrop;
}

static BOOL replaced_lightKeyboard(id self, SEL _cmd) {
    if (GlobalisSwitch) return NO;
    return kt8_callIMP<BOOL>(_lightKeyboard_orig, self, _cmd);
}

template <class R, class... Args>
static void addMethod(Class cls, const char* name, R (*imp)(id, SEL, Args...)) {
    class_addMethod(cls, selector(name), kt8_imp(imp), methodEncodingOf<R, id, SEL, Args...>().c_str());
}

__attribute__((constructor)) static void Keytint8Initialize() {
    MSHookMessageEx(object_getClass(objc_getClass("UIKeyboard")), selector("sizeForInterfaceOrientation:"),
                    kt8_imp(replaced_sizeForInterfaceOrientation), &_sizeForInterfaceOrientation_orig);
    Class backdropClass = objc_getClass("UIKBInputBackdropView");
    MSHookMessageEx(backdropClass, selector("initWithFrame:primaryBackdrop:"),
                    kt8_imp(replaced_initWithFrame_primaryBackdrop), &_initWithFrame_primaryBackdrop_orig);
    addMethod(backdropClass, "isSwitch", isSwitch);
    addMethod(backdropClass, "isImageSwitch", isImageSwitch);
    addMethod(backdropClass, "getColorFromLocalsetting", getColorFromLocalsetting);
    MSHookMessageEx(objc_getClass("UIKBRenderConfig"), selector("lightKeyboard"), kt8_imp(replaced_lightKeyboard),
                    &_lightKeyboard_orig);
}
