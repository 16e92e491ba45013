/*
 * Finds the apps a device can launch by reading the Info.plist of its bundles and pairing each
 * with a program file. installedApps drives the scan: stringUnder takes the names from the plist,
 * and programFor looks for the program in the bundle first, then in the host's bin folder. A
 * bundle that fails a step is left out without an error, so one broken app does not hide the
 * others.
 */
#include "platform/deviceimage/InstalledApps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/plist/plist.h"
#include "platform/graphics/png_codec.h"

namespace kt8::device {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxInfoBytes = 1 << 16;
constexpr const char* kIconName = "Icon@2x.png";

// A missing key, a value of another type and an empty string all give nothing, so callers need
// only one test.
std::optional<std::string> stringUnder(const plist::Value& info, std::string_view key) {
    const plist::Value* value = info.find(key);
    if (!value || !value->get<std::string>() || value->get<std::string>()->empty()) return std::nullopt;
    return *value->get<std::string>();
}

bool isProgram(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// A bundle's own program must lie inside the device, as everything of the bundle does.
bool isProgramInside(const DeviceFiles& files, const std::string& devicePath) {
    const auto kind = files.status(devicePath);
    return kind && S_ISREG(kind->st_mode) && (kind->st_mode & S_IXUSR) != 0;
}

// A program name is one path component: an Info.plist cannot send the device elsewhere.
std::optional<fs::path> programFor(const DeviceFiles& files, const fs::path& deviceRoot, const std::string& bundle,
                                   const std::string& executable, const fs::path& binFolder, int dataModel) {
    if (executable.find('/') != std::string::npos || executable == "." || executable == "..") return std::nullopt;
    // relative_path drops the bundle's leading slash; joining an absolute path with / would
    // discard deviceRoot and name a folder of the host.
    if (isProgramInside(files, bundle + "/" + executable))
        return deviceRoot / fs::path(bundle).relative_path() / executable;
    // The build for the data model wins over the plain name: "Notes" on a 64-bit device tries
    // Notes64, then Notes.
    for (const fs::path& candidate : {binFolder / (executable + std::to_string(dataModel)), binFolder / executable})
        if (isProgram(candidate)) return candidate;
    return std::nullopt;
}

}  // namespace

std::vector<InstalledApp> installedApps(const fs::path& deviceRoot, const fs::path& binFolder, int dataModel) {
    std::vector<InstalledApp> apps;
    const DeviceFiles files = DeviceFiles::at(deviceRoot);
    const auto names = files.list(kApplicationsFolder);
    if (!names) return apps;
    for (const std::string& name : *names) {
        // Hidden names are bundles still being built, or on their way out.
        if (name.starts_with(".") || !name.ends_with(".app")) continue;
        const std::string bundle = std::string(kApplicationsFolder) + "/" + name;
        const Result<std::string> contents = files.readWhole(bundle + "/Info.plist", kMaxInfoBytes);
        if (!contents) continue;
        const auto info =
            plist::parse(std::span(reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()));
        if (!info) continue;
        const auto displayName = stringUnder(*info, "CFBundleDisplayName");
        const auto executable = stringUnder(*info, "CFBundleExecutable");
        if (!displayName || !executable) continue;
        const auto program = programFor(files, deviceRoot, bundle, *executable, binFolder, dataModel);
        if (!program) continue;
        // The identifier is the one optional key: without it the app is still listed, with an
        // empty string in its place.
        apps.push_back({*displayName, stringUnder(*info, "CFBundleIdentifier").value_or(""), bundle, *program});
    }
    // Sorting by display name keeps the order independent of how the folder was listed; the
    // comparison is by character code, so "Zoo" comes before "apple".
    std::ranges::sort(apps, {}, &InstalledApp::name);
    return apps;
}

Result<wire::Descriptor> openBundleIcon(const fs::path& deviceRoot, const InstalledApp& app) {
    // The bundle is a path within the device, so deviceRoot must be the root that installedApps
    // scanned.
    return DeviceFiles::at(deviceRoot).openForReading(app.bundle + "/" + kIconName);
}

}  // namespace kt8::device
