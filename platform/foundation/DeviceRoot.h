#pragma once
// Every absolute device path ("/var/mobile/...") lives inside a device root folder on the host.
// Only the platform knows where that is; the deliverables keep their fixed device paths. Files at
// device paths are opened only through DeviceFiles.h, which keeps them inside the root.
#include <filesystem>
#include <string>
#include <string_view>

namespace kt8 {

void setDeviceRoot(const std::filesystem::path& hostFolder);
const std::filesystem::path& deviceRoot();

// A device path as a path relative to the device's "/", in its plain form: no ".", no "..", no
// empty components; "" for "/" itself. ".." never climbs above the device's "/", as on the device.
std::string deviceRelativePath(std::string_view devicePath);

// Where a device path lies on the host, for naming it to a person or a host tool. Opening it there
// would follow whatever links lie on the way: DeviceFiles opens it.
std::filesystem::path hostPathFor(std::string_view devicePath);

}  // namespace kt8
