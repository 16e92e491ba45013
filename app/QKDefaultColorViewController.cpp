/*
 * Lets the person choose a colour and stores its four components in the settings file. loadView
 * first reads the stored colour and starts the picker with it; each change then updates
 * selectedColor, and Save writes that value. The file also holds the mode keys, so saving loads
 * it, changes the four colour entries and writes the whole back. The mode button works on its own
 * key and does not save the colour.
 */
#include "app/QKDefaultColorViewController.h"

#include "app/ScreenChrome.h"
#include "app/SettingsFileWriter.h"
#include "app/platform/ColorPickerControl.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNumber.h"
#include "platform/runtime/methods.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "shared/Keytint8Files.h"

KT8_OBJC_CLASS_IMPL(QKDefaultColorViewController, UIViewController)
KT8_OBJC_METHOD(QKDefaultColorViewController, pickerChanged, "pickerChanged:")
KT8_OBJC_METHOD(QKDefaultColorViewController, switchChange, "switchChange")
KT8_OBJC_METHOD(QKDefaultColorViewController, saveSelecetColor, "saveSelecetColor")

static const NSUInteger kNewSettingsCapacity = 10;

QKDefaultColorViewController* QKDefaultColorViewController::initWithNibName(NSString* nibName, NSObject* bundle) {
    if (!UIViewController::initWithNibName(nibName, bundle)) return nullptr;
    setTitle("Keytint 8"_ns);
    return this;
}

void QKDefaultColorViewController::loadView() {
    // Must come before the picker is built, which takes its starting colours from selectedColor.
    getColorFromSetting();
    // An iPad starts from a fixed 320 by 460 area, other devices from the screen area left by the
    // status bar; the flexible masks let the view follow later size changes.
    const CGRect frame = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad
                             ? CGRectMake(0, 0, 320, 460)
                             : UIScreen::mainScreen()->applicationFrame();
    UIView* root = UIView::alloc()->initWithFrame(frame);
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(UIColor::clearColor());
    setView(root);
    // The controller holds the view from here on, so root stays usable below.
    root->release();

    ColorPickerControl* picker = ColorPickerControl::alloc()->initWithFrame(root->bounds());
    picker->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Both colours start equal, so the stored one can serve as the old colour while the new one
    // changes.
    picker->setColor(selectedColor());
    picker->setOldColor(selectedColor());
    // Registered only now, so the change reported while building the view reaches no one.
    picker->addTarget(this, sel_registerName("pickerChanged:"), UIControlEventValueChanged);
    root->addSubview(picker);
    picker->release();
}

void QKDefaultColorViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    navigationController()->setTitle("Use Color"_ns);
    navigationController()->navigationBar()->setBarTintColor(kt8app::barTintColor());
    kt8app::addSaveAndModeButtons(this, sel_registerName("saveSelecetColor"), sel_registerName("switchChange"));
    // addSaveAndModeButtons always starts with "TurnOn"; this corrects the title when colour mode
    // is already on.
    if (isSwitch()) navigationItem()->leftBarButtonItem()->setTitle(kt8app::kTurnOff);
}

// Every orientation is accepted; the flexible masks set in loadView resize the content.
BOOL QKDefaultColorViewController::shouldAutorotateToInterfaceOrientation(NSInteger) { return YES; }
void QKDefaultColorViewController::didReceiveMemoryWarning() { UIViewController::didReceiveMemoryWarning(); }
void QKDefaultColorViewController::viewDidUnload() { UIViewController::viewDidUnload(); }
QKDefaultColorViewController::~QKDefaultColorViewController() = default;

void QKDefaultColorViewController::pickerChanged(id sender) {
    auto* picker = static_cast<ColorPickerControl*>(sender);
    // Stored before the delegate is told, so a delegate that asks the controller for selectedColor
    // gets the new colour.
    setSelectedColor(picker->color());
    if (_delegate) _delegate->defaultColorController(this, picker->color());
}

void QKDefaultColorViewController::switchChange() { kt8app::toggleModeKey(this, kKT8ColorModeKey); }

void QKDefaultColorViewController::saveSelecetColor() { saveColorwithColor(selectedColor()); }

void QKDefaultColorViewController::saveColorwithColor(UIColor* color) {
    CGColorRef cgColor = color ? color->CGColor() : nullptr;
    const CGFloat* components = CGColorGetComponents(cgColor);
    float red, green, blue, alpha;
    // The count includes alpha: an RGB colour has four components and a grey has two.
    if (CGColorGetNumberOfComponents(cgColor) >= 3) {
        red = float(components[0]);
        green = float(components[1]);
        blue = float(components[2]);
        alpha = float(components[3]);
    } else if (CGColorGetNumberOfComponents(cgColor) == 2) {
        // A grey colour (white, or the old colour brought back by the patch) is saved as the
        // RGB colour it shows, instead of being dropped while the screen says it was saved.
        red = green = blue = float(components[0]);
        // In a grey, alpha follows directly after the single level, so 0.5 at full opacity is
        // saved as 0.5, 0.5, 0.5 and 1.
        alpha = float(components[1]);
    } else {
        return;
    }

    NSMutableDictionary* settings;
    if (NSFileManager::defaultManager()->fileExistsAtPath(kKT8SettingsPath)) {
        // Starting from the existing contents keeps entries that are not colours, such as the mode
        // keys.
        settings = NSMutableDictionary::alloc()->initWithContentsOfFile(kKT8SettingsPath);
        // The file exists but cannot be read as a dictionary. Stopping here leaves it untouched;
        // going on would replace it with the colour entries alone.
        if (!settings) {
            kt8app::showSaveFailed(kt8app::unreadableSettingsReason());
            return;
        }
    } else {
        settings = NSMutableDictionary::alloc()->initWithCapacity(kNewSettingsCapacity);
    }
    // Balances the alloc of whichever branch ran, and keeps the dictionary alive through the
    // write.
    settings->autorelease();
    settings->setObject(NSNumber::numberWithFloat(red), kKT8RedKey);
    settings->setObject(NSNumber::numberWithFloat(green), kKT8GreenKey);
    settings->setObject(NSNumber::numberWithFloat(blue), kKT8BlueKey);
    settings->setObject(NSNumber::numberWithFloat(alpha), kKT8AlphaKey);
    // Success is announced only after the write has reported success.
    if (kt8app::writeSettings(settings)) kt8app::showSaveSuccess();
}

// Only the presence of the key counts, not its value; a missing or unreadable file means off.
BOOL QKDefaultColorViewController::isSwitch() {
    if (!NSFileManager::defaultManager()->fileExistsAtPath(kKT8SettingsPath)) return NO;
    NSDictionary* settings = NSDictionary::dictionaryWithContentsOfFile(kKT8SettingsPath);
    return settings && settings->valueForKey(kKT8ColorModeKey) ? YES : NO;
}

void QKDefaultColorViewController::getColorFromSetting() {
    // Yields null when there is no readable file, which the steps below allow for.
    NSMutableDictionary* settings = NSMutableDictionary::alloc()->initWithContentsOfFile(kKT8SettingsPath);
    if (settings) settings->autorelease();
    // Reads one component, giving 0 when the file or the key is missing.
    auto component = [&](NSString* key) {
        NSObject* value = settings ? settings->objectForKey(key) : nil;
        return value ? value->floatValue() : 0.0f;
    };
    const float red = component(kKT8RedKey), green = component(kKT8GreenKey), blue = component(kKT8BlueKey),
                alpha = component(kKT8AlphaKey);
    setSelectedColor(UIColor::colorWithRed(red, green, blue, alpha));
    // Without a file all four components read as 0, a fully transparent black, so white replaces
    // it.
    if (!settings) setSelectedColor(UIColor::whiteColor());
}

// The width equals the 320 points that loadView uses on an iPad.
CGSize QKDefaultColorViewController::contentSizeForViewInPopover() const { return CGSizeMake(320, 416); }
