#pragma once
// A screen shaped like the settings app's first one: status and navigation bars, a grid of
// colour swatches as the colour picker draws, and a tab bar with two tabs.
#include "platform/uikit/UIWindow.h"

namespace kt8::bench {

// A window of the configured screen's size holding the screen, made key and visible.
Ref<UIWindow> buildLaunchScreen();

}  // namespace kt8::bench
