/*
 * Supplies what the two screens share: colours, the Save and mode buttons, the mode switch and the
 * success alert. The mode button's title doubles as its state, so the code that creates it,
 * corrects it and reads it must use the same two constants.
 */
#include "app/ScreenChrome.h"

#include "app/SettingsFileWriter.h"
#include "platform/uikit/UIAlertView.h"

namespace kt8app {

NSString* const kTurnOn = "TurnOn"_ns;
NSString* const kTurnOff = "TurnOff"_ns;

UIColor* barTintColor() { return UIColor::colorWithRed(0, 140 / 255.0f, 1, 1); }

// The colours are copied by value, so the list does not depend on the temporary UIColor objects.
std::vector<CGColor> backgroundGradientColors() {
    return {*UIColor::colorWithRed(29 / 255.0f, 98 / 255.0f, 240 / 255.0f, 1)->CGColor(), *barTintColor()->CGColor()};
}

void addSaveAndModeButtons(UIViewController* screen, SEL save, SEL toggle) {
    UIBarButtonItem* saveItem =
        UIBarButtonItem::alloc()->initWithTitle("Save"_ns, UIBarButtonItemStylePlain, screen, save);
    saveItem->setTintColor(UIColor::redColor());
    screen->navigationItem()->setRightBarButtonItem(saveItem);
    saveItem->release();

    // Starts as "TurnOn" without looking at the settings; each screen corrects it afterwards.
    UIBarButtonItem* toggleItem =
        UIBarButtonItem::alloc()->initWithTitle(kTurnOn, UIBarButtonItemStylePlain, screen, toggle);
    toggleItem->setTintColor(UIColor::redColor());
    screen->navigationItem()->setLeftBarButtonItem(toggleItem);
    toggleItem->release();
}

void toggleModeKey(UIViewController* screen, NSString* key) {
    UIBarButtonItem* toggle = screen->navigationItem()->leftBarButtonItem();
    // The title, not the file, says which way the switch goes.
    const bool turningOn = toggle->title() && toggle->title()->isEqualToString(kTurnOn);
    // The title changes only when the key was stored, so after a failed write the next tap tries
    // the same direction again.
    if (setModeKey(key, turningOn)) toggle->setTitle(turningOn ? kTurnOff : kTurnOn);
}

void showSaveSuccess() {
    UIAlertView* alert = UIAlertView::alloc()->initWithTitle(
        "Save Success"_ns, "You can press 【turn on】button and reopen you application to see the new keyboard now!"_ns,
        nil, "OK"_ns, nil);
    alert->show();
    alert->release();
}

}  // namespace kt8app
