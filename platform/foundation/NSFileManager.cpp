/*
 * Answers existence checks by asking the current DeviceFiles for the path's status.
 */
#include "platform/foundation/NSFileManager.h"

#include "platform/foundation/DeviceFiles.h"

KT8_OBJC_CLASS_IMPL(NSFileManager, NSObject)

NSFileManager* NSFileManager::defaultManager() {
    // The initialiser of a function-local static runs once, even when several threads call first.
    static NSFileManager* shared = [] {
        NSFileManager* manager = alloc();
        manager->makeImmortal();
        return manager;
    }();
    return shared;
}

BOOL NSFileManager::fileExistsAtPath(const NSString* path) const {
    if (!path) return NO;
    return kt8::DeviceFiles::current().status(path->string()) ? YES : NO;
}
