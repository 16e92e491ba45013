/*
 * One shared bundle object answers from a path kept in a static string, so setMainBundlePath
 * changes what later bundlePath and pathForResource calls give, even on a pointer obtained
 * earlier.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/NSFileManager.h"

KT8_OBJC_CLASS_IMPL(NSBundle, NSObject)

namespace {
std::string& mainBundlePath() {
    static std::string path = "/Applications/Keytint8Settings.app";
    return path;
}
}  // namespace

NSBundle* NSBundle::mainBundle() {
    // Made once, at the first call, and immortal, so callers' retains and releases do not end it.
    static NSBundle* bundle = [] {
        NSBundle* b = alloc();
        b->makeImmortal();
        return b;
    }();
    return bundle;
}

void NSBundle::setMainBundlePath(const std::string& devicePath) { mainBundlePath() = devicePath; }

NSString* NSBundle::bundlePath() const { return NSString::stringWithUTF8String(mainBundlePath()); }

NSString* NSBundle::pathForResource(const NSString* name, const NSString* type) const {
    if (!name || name->string().find('/') != std::string::npos) return nullptr;
    std::string file = mainBundlePath() + "/" + name->string();
    // "Icon" with "png" becomes "Icon.png"; a null or empty type leaves the name as it is.
    if (type && !type->string().empty()) file += "." + type->string();
    NSString* path = NSString::stringWithUTF8String(file);
    return NSFileManager::defaultManager()->fileExistsAtPath(path) ? path : nullptr;
}
