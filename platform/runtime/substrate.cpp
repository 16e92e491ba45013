#include "platform/runtime/substrate.h"

void MSHookMessageEx(Class cls, SEL selector, IMP replacement, IMP* result) {
    if (!cls || !selector || !replacement) return;
    Method inForce = class_getInstanceMethod(cls, selector);
    if (!inForce) return;
    if (result) *result = method_getImplementation(inForce);
    // An inherited method gets an override on this class, so the superclass keeps its own.
    class_replaceMethod(cls, selector, replacement, method_getTypeEncoding(inForce));
}
