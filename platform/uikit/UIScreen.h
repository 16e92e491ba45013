#pragma once
// The device's screen and its kind, as the launch environment describes them, and which way up
// the interface is drawn on it.
#include "platform/cg/CGGeometry.h"
#include "platform/runtime/runtime.h"
#include "platform/uikit/UIInterfaceOrientation.h"

namespace kt8 {
struct ScreenTraits {
    CGSize size{320, 568};  // points, portrait
    CGFloat scale = 2;      // pixels per point
    NSInteger idiom = 0;    // 0 phone, 1 pad
    CGFloat statusBarHeight = 20;
};
void configureScreen(const ScreenTraits& traits);
const ScreenTraits& screenTraits();
// Set by the application as it turns; the screen's bounds are landscape-shaped while the
// orientation is a landscape one.
void setScreenOrientation(UIInterfaceOrientation orientation);
UIInterfaceOrientation screenOrientation();
}  // namespace kt8

class UIScreen : public NSObject {
    KT8_OBJC_CLASS(UIScreen)
public:
    static UIScreen* mainScreen();
    // The traits' portrait size, its sides swapped in landscape.
    CGRect bounds() const;
    // The bounds less the status bar.
    CGRect applicationFrame() const;
    CGFloat scale() const;
};

enum UIUserInterfaceIdiom : NSInteger {
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

class UIDevice : public NSObject {
    KT8_OBJC_CLASS(UIDevice)
public:
    static UIDevice* currentDevice();
    UIUserInterfaceIdiom userInterfaceIdiom() const;
};

// The idiom of the current device, as the platform's macro of that name gives it.
inline UIUserInterfaceIdiom UI_USER_INTERFACE_IDIOM() { return UIDevice::currentDevice()->userInterfaceIdiom(); }
