#pragma once
// Writing the settings file from the app's screens, and saying so when it cannot be written.
#include "platform/foundation/NSDictionary.h"

namespace kt8app {

// Writes the whole dictionary atomically; on failure shows "Save Failed" saying why, and the
// old file stays as it was.
bool writeSettings(NSDictionary* settings);

// Turns a mode key on ("1") or off in the settings file. A missing file is created holding only
// the key when turning on; a damaged file or a failed write leaves the file as it is, shows
// "Save Failed" and answers false.
bool setModeKey(NSString* key, bool on);

void showSaveFailed(NSString* message);
NSString* unreadableSettingsReason();

}  // namespace kt8app
