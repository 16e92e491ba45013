#pragma once
// The misbehaving test app (misbehaving_app_main.cpp) installed on a test device under the names
// the device's tests give it, one bundle for each of its misbehaviours.
#include <string>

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
    {"Forker", "fork-at-launch"},          {"Hoarder", "hoard-on-tap"},
    {"Flooder", "flood-on-tap"},           {"Giant", "giant-frames"},
};

// Puts the app in a bundle of the folder's name, under the name and misbehaviour given; answers the
// bundle's device path.
std::string installMisbehavingApp(const TestDevice& device, const Misbehaving& app, const std::string& folder);
// Each of kMisbehavingApps, in a bundle named for its misbehaviour.
void installMisbehavingApps(const TestDevice& device);

}  // namespace kt8::test
