#pragma once
// The app's own bundle: a folder of the device holding the app's resources.
#include "platform/foundation/NSString.h"

class NSBundle : public NSObject {
    KT8_OBJC_CLASS(NSBundle)
public:
    static NSBundle* mainBundle();
    // The device path of the running app's bundle; set once at launch.
    static void setMainBundlePath(const std::string& devicePath);
    NSString* bundlePath() const;
    // The device path of "name.type" in the bundle, or nothing when there is no such file.
    NSString* pathForResource(const NSString* name, const NSString* type) const;
};
