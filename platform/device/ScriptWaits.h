#pragma once
// What a script, which may wait, asks of the device: each call sends through the shell and then
// waits until the front app has answered, within the device's bounds, pumping the shell
// meanwhile; a signal that asks the device to end ends the wait. The window never calls these; it
// only sends and goes on.
#include <chrono>
#include <string>

#include "platform/device/DeviceShell.h"

namespace kt8::device {

// Opens the app and waits for its first frame and for it to settle after what it was sent with
// its start.
Result<void> openAndWait(DeviceShell& shell, const std::string& name);
// Plays one script line in the front app and waits for its answer.
Result<void> playAndWait(DeviceShell& shell, const std::string& line);
// Turns the device and waits for the front app to lay itself out again. An app that ends instead
// has already left the screen; the device has turned all the same.
void turnAndWait(DeviceShell& shell, int orientation);
// Leaves the device untouched for `length`, its apps pumped as the window would; cut short by a
// signal that asks the device to end.
void idleFor(DeviceShell& shell, std::chrono::milliseconds length);

}  // namespace kt8::device
