#pragma once
// The substrate loader: at a host's start it opens every library of the device's loader folder
// whose filter list matches the host, in name order, and keeps it loaded for the process's life.
#include <set>
#include <string>
#include <vector>

namespace kt8 {

struct HostIdentity {
    std::string executable;         // the host's executable name
    std::set<std::string> bundles;  // identifiers of the host's bundle and the frameworks it has loaded
};

struct LoadedLibrary {
    std::string name;
    void* handle;
};

// A library whose "<name>.plist" has no "Filter" loads everywhere; one with a filter loads when
// every kind it lists ("Bundles", "Executables", "Classes") has a match, or any one of them when
// its "Mode" is "Any". An unreadable filter list skips the library. Of a universal library the
// build for the host's data model is opened. A library of another data model, a universal one
// with no build for the host's or a damaged one, and one that fails to open, are each reported
// in a line on the system log and skipped; the host goes on.
std::vector<LoadedLibrary> loadSubstrateLibraries(const HostIdentity& host);

}  // namespace kt8
