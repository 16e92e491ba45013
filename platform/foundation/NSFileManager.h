/*
 * A shared object that tells whether a device path exists.
 */
#pragma once
#include "platform/foundation/NSString.h"

class NSFileManager : public NSObject {
    KT8_OBJC_CLASS(NSFileManager)
public:
    static NSFileManager* defaultManager();
    BOOL fileExistsAtPath(const NSString* path) const;
};
