#pragma once
// The hooking service: replaces a method of a class and hands back the implementation in force.
#include "platform/runtime/runtime.h"

// Afterwards every send of `selector` to `cls`, and to subclasses that do not override it, runs
// `replacement`. The implementation in force (the class's own or the inherited one) is stored in
// `*result` before the replacement can run. With no class, no replacement or no implementation in
// force nothing is installed and `*result` is left as it was, so a replacement never runs without
// the implementation it was meant to call.
void MSHookMessageEx(Class cls, SEL selector, IMP replacement, IMP* result);
