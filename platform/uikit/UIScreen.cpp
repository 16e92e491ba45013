/*
 * Answers questions about the screen and device from two process-wide settings, the traits and the
 * orientation. The methods read them afresh at each call, so a new configuration or a turn shows
 * in the next answer without any notification.
 */
#include "platform/uikit/UIScreen.h"

KT8_OBJC_CLASS_IMPL(UIScreen, NSObject)
KT8_OBJC_CLASS_IMPL(UIDevice, NSObject)

namespace kt8 {
namespace {
ScreenTraits& traitsStorage() {
    static ScreenTraits traits;
    return traits;
}
UIInterfaceOrientation& orientationStorage() {
    static UIInterfaceOrientation orientation = UIInterfaceOrientationPortrait;
    return orientation;
}
}  // namespace
void configureScreen(const ScreenTraits& traits) { traitsStorage() = traits; }
// Refers to the stored traits themselves, so a held reference sees later configureScreen calls.
const ScreenTraits& screenTraits() { return traitsStorage(); }
void setScreenOrientation(UIInterfaceOrientation orientation) { orientationStorage() = orientation; }
UIInterfaceOrientation screenOrientation() { return orientationStorage(); }
}  // namespace kt8

// Created on the first call and shared from then on; being immortal, it isn't destroyed by
// releases.
UIScreen* UIScreen::mainScreen() {
    static UIScreen* screen = [] {
        UIScreen* s = alloc();
        s->makeImmortal();
        return s;
    }();
    return screen;
}

CGRect UIScreen::bounds() const {
    const CGSize size = kt8::screenTraits().size;
    // The configured size is the portrait one: 320 by 568 becomes 568 by 320 in landscape.
    if (UIInterfaceOrientationIsLandscape(kt8::screenOrientation())) return CGRectMake(0, 0, size.height, size.width);
    return CGRectMake(0, 0, size.width, size.height);
}

CGRect UIScreen::applicationFrame() const {
    const CGRect b = bounds();
    const CGFloat bar = kt8::screenTraits().statusBarHeight;
    // With a 20-point status bar, 320 by 568 gives a frame starting at y = 20 and 548 high.
    return CGRectMake(0, bar, b.size.width, b.size.height - bar);
}

CGFloat UIScreen::scale() const { return kt8::screenTraits().scale; }

UIDevice* UIDevice::currentDevice() {
    static UIDevice* device = [] {
        UIDevice* d = alloc();
        d->makeImmortal();
        return d;
    }();
    return device;
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
    // Any idiom value other than 1 counts as a phone.
    return kt8::screenTraits().idiom == 1 ? UIUserInterfaceIdiomPad : UIUserInterfaceIdiomPhone;
}
