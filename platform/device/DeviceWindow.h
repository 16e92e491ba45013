#pragma once
// The device in a window for a person: the screen, and the Home button below it.
#include "platform/device/Springboard.h"

namespace kt8::device {

// Runs until the person closes the window; the exit status.
int runDeviceWindow(Springboard& springboard);

}  // namespace kt8::device
