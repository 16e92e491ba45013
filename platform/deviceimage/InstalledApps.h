#pragma once
// The apps installed on a device: every bundle in its /Applications folder whose Info.plist
// names the app and its executable. Bundles hold their pictures; the programs themselves are
// this build's, found by the executable's name (with the device's data model appended where the
// app is built in both), unless a bundle carries its own program.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Result.h"
#include "platform/wire/Descriptor.h"

namespace kt8::device {

struct InstalledApp {
    std::string name;                  // as the home screen shows it
    std::string identifier;            // the bundle identifier the loader's filters see
    std::string bundle;                // device path of the bundle folder
    std::filesystem::path executable;  // host path of the program to start
};

// In the order the home screen shows them: by name. Bundles without a readable Info.plist, a
// name or a program are left out.
std::vector<InstalledApp> installedApps(const std::filesystem::path& deviceRoot, const std::filesystem::path& binFolder,
                                        int dataModel);

// Puts the device's own app bundles (as the build makes them, under `shareFolder`) on the device,
// each only when it is missing there or older than the build's, and each whole: built beside in a
// temporary folder of /Applications and renamed into place, so that devices starting at once on
// one folder, or a start killed halfway, never show part of a bundle. A device whose bundles are
// current is not written at all (it may be read-only). Says why a bundle could not be installed.
Result<void> installSystemApps(const std::filesystem::path& deviceRoot, const std::filesystem::path& shareFolder);

// The app's icon file, opened for reading inside the device, or why it cannot be.
Result<wire::Descriptor> openBundleIcon(const std::filesystem::path& deviceRoot, const InstalledApp& app);

}  // namespace kt8::device
