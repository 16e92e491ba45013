#pragma once
// A device root on the host: the folders an installed device has, the universal hook library with
// its filter list, and a record of what kind of device it is.
#include <filesystem>
#include <optional>

#include "platform/deviceimage/DeviceModel.h"
#include "platform/deviceimage/SamplePhotos.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Result.h"

namespace kt8 {

struct DeviceInfo {
    DeviceModel model = DeviceModel::Phone;
    int dataModel = 64;
};

// What installation puts on a new device, taken from a build.
struct InstallSources {
    std::filesystem::path buildLibFolder;  // holds the universal Keytint8.dylib and Keytint8.plist
    // The device's own app bundles as the build makes them (share/ next to the lib folder).
    std::filesystem::path shareFolder() const { return buildLibFolder.parent_path() / "share"; }
};

// Lays out a fresh device at `root`, its album holding the sample photos of `photos`, or says why
// it cannot.
Result<void> createDevice(const std::filesystem::path& root, const DeviceInfo& info, const InstallSources& sources,
                          SamplePhotoSet photos = SamplePhotoSet::Standard);

// The device's record; nothing when `root` holds no device.
std::optional<DeviceInfo> readDeviceInfo(const std::filesystem::path& root);

// The embedded default device ($XDG_DATA_HOME/keytint8/device), laid out on first use.
Result<std::filesystem::path> defaultDevice(const InstallSources& sources);

}  // namespace kt8
