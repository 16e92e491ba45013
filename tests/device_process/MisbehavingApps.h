#pragma once
// The misbehaving test app (misbehaving_app_main.cpp) installed on a test device under the names
// the device's tests give it, one bundle for each of its misbehaviours.
#include "tests/support/TestDevice.h"

namespace kt8::test {

struct Misbehaving {
    const char* name;
    const char* behaviour;
};

inline constexpr Misbehaving kMisbehavingApps[] = {
    {"Launch Crasher", "crash-at-launch"}, {"Crasher", "crash-on-tap"},
    {"Aborter", "abort-on-tap"},           {"Sleeper", "hang-on-tap"},
    {"Babbler", "garbage-on-tap"},         {"Dawdler", "busy-on-tap"},
    {"Stranger", "wrong-version"},         {"Marker", "mark-on-tap"},
    {"Forker", "fork-at-launch"},
};

void installMisbehavingApps(const TestDevice& device);

}  // namespace kt8::test
