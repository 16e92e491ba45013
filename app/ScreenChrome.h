#pragma once
// What the two screens share: the blue of their bars and backgrounds, their "Save" and
// "TurnOn"/"TurnOff" bar buttons, and the alert that follows a save.
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace kt8app {

extern NSString* const kTurnOn;
extern NSString* const kTurnOff;

// Red 0, green 140/255, blue 1: the bars' tint and the bottom of the background gradient.
UIColor* barTintColor();
// From red 29/255, green 98/255, blue 240/255 at the top down to the bar tint.
std::vector<CGColor> backgroundGradientColors();

// The red "Save" on the right and "TurnOn" on the left, sending `save` and `toggle` to the screen.
void addSaveAndModeButtons(UIViewController* screen, SEL save, SEL toggle);
// Flips the left button after the mode key was stored (or needed no storing).
void toggleModeKey(UIViewController* screen, NSString* key);

void showSaveSuccess();

}  // namespace kt8app
