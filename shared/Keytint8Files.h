#pragma once
// The two files through which the settings app talks to the hook library: their fixed paths,
// the settings keys and the value stored while a mode is on.
#include "platform/foundation/NSString.h"

inline NSString* const kKT8SettingsPath = "/var/mobile/Library/Preferences/com.duskfox.ktint8.plist"_ns;
inline NSString* const kKT8PictureFolder = "/Library/Application Support/Ktint8/backImage"_ns;
inline NSString* const kKT8PicturePathFormat = "%@/backimage.png"_ns;

inline NSString* const kKT8RedKey = "r"_ns;
inline NSString* const kKT8GreenKey = "g"_ns;
inline NSString* const kKT8BlueKey = "b"_ns;
inline NSString* const kKT8AlphaKey = "a"_ns;
inline NSString* const kKT8ColorModeKey = "open"_ns;
inline NSString* const kKT8ImageModeKey = "image_open"_ns;
inline NSString* const kKT8ModeOnValue = "1"_ns;
