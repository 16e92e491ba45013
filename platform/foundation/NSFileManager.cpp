#include "platform/foundation/NSFileManager.h"

#include <sys/stat.h>

#include "platform/foundation/DeviceRoot.h"

KT8_OBJC_CLASS_IMPL(NSFileManager, NSObject)

NSFileManager* NSFileManager::defaultManager() {
    static NSFileManager* shared = [] {
        NSFileManager* manager = alloc();
        manager->makeImmortal();
        return manager;
    }();
    return shared;
}

BOOL NSFileManager::fileExistsAtPath(const NSString* path) const {
    if (!path) return NO;
    struct stat info {};
    return ::stat(kt8::hostPathFor(path->string()).c_str(), &info) == 0 ? YES : NO;
}
