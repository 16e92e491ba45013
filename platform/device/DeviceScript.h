#pragma once
// Plays an automation script on the device without a window. The device plays what concerns it
// (the Home button, opening, quitting, turning, idling, screenshots of the whole screen); every other
// line is played by the app in front, which answers when it has settled. Unlike the window, a
// script waits for each answer, within the device's bounds.
#include <filesystem>

#include "platform/device/DeviceShell.h"

namespace kt8::device {

// Plays `script`, writing screenshots and dumps with relative names into `outputFolder`. Stops
// at the first line that fails, with its number, on stderr; the exit status.
int playDeviceScript(DeviceShell& shell, const std::filesystem::path& script,
                     const std::filesystem::path& outputFolder);

}  // namespace kt8::device
