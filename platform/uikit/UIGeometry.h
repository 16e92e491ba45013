#pragma once
#include "platform/cg/CGGeometry.h"
#include "platform/foundation/NSString.h"

// The platform's text form of a size, "{320, 216}" (autoreleased).
inline NSString* NSStringFromCGSize(CGSize size) {
    return NSString::stringWithUTF8String(NSStringFromCGSizeText(size));
}
inline NSString* NSStringFromCGRect(CGRect rect) {
    return NSString::stringWithUTF8String(NSStringFromCGRectText(rect));
}
