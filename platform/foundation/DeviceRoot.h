#pragma once
// Every absolute device path ("/var/mobile/...") lives inside a device root folder on the host.
// Only the platform knows where that is; the deliverables keep their fixed device paths.
#include <filesystem>
#include <string>
#include <string_view>

namespace kt8 {

void setDeviceRoot(const std::filesystem::path& hostFolder);
const std::filesystem::path& deviceRoot();

// The host file for a device path. ".." never climbs above the device's "/", as on the device
// itself, so no device path can name a file outside the root.
std::filesystem::path hostPathFor(std::string_view devicePath);
// The same for a device root other than the current one (laying out a device, reading its record).
std::filesystem::path hostPathIn(const std::filesystem::path& root, std::string_view devicePath);

// The other way: the device path of a host file inside the device root, for anything an app is
// told; a host path outside the root is named as it is.
std::string devicePathOf(const std::filesystem::path& hostPath);

}  // namespace kt8
