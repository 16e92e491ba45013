#pragma once
// What an app's process sets up before the app launches: the device, its screen, the app's
// bundle, the keyboard framework, and the substrate loader with the libraries meant for this app.

namespace kt8 {

// KT8_DEVICE names the device root, KT8_MODEL (phone|pad) the screen, KT8_BUNDLE the app's bundle
// folder on the device and KT8_BUNDLE_ID its identifier (the settings app's when unset). An
// unknown model is reported on stderr and the phone is used.
void prepareLaunchEnvironment();

}  // namespace kt8
