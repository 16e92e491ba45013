#pragma once
// What both front ends read before the app launches: the device, its screen and the app's bundle.

namespace kt8 {

// KT8_DEVICE names the device root, KT8_MODEL (phone|pad) the screen; the main bundle is the
// settings app's. An unknown model is reported on stderr and the phone is used.
void prepareLaunchEnvironment();

}  // namespace kt8
