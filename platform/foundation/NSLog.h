#pragma once
// NSLog: a formatted line in the system log.
#include "platform/foundation/NSString.h"
#include "platform/foundation/SystemLog.h"

template <class... Args>
void NSLog(const NSString* format, Args... args) {
    kt8::writeSystemLogLine(kt8::formatText(format ? format->string() : std::string(), {kt8::formatArgument(args)...}));
}
