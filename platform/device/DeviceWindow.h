#pragma once
// The device in a window for a person: the screen, and the Home button below it. The window's
// loop never waits for an app: it sends what the person does and goes on, and sleeps until input
// or an app's news comes, a bound the supervisor keeps runs out, or the clock turns a minute.
#include "platform/device/DeviceShell.h"

namespace kt8::device {

// Runs until the person closes the window; the exit status.
int runDeviceWindow(DeviceShell& shell);

}  // namespace kt8::device
