#include "platform/deviceimage/InstalledApps.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/plist/plist.h"

namespace kt8::device {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxInfoBytes = 1 << 16;
constexpr const char* kIconName = "Icon@2x.png";

std::optional<std::string> stringUnder(const plist::Value& info, std::string_view key) {
    const plist::Value* value = info.find(key);
    if (!value || !value->get<std::string>() || value->get<std::string>()->empty()) return std::nullopt;
    return *value->get<std::string>();
}

bool isProgram(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// A program name is one path component: an Info.plist cannot send the device elsewhere.
std::optional<fs::path> programFor(const fs::path& bundleOnHost, const std::string& executable,
                                   const fs::path& binFolder, int dataModel) {
    if (executable.find('/') != std::string::npos || executable == "." || executable == "..") return std::nullopt;
    for (const fs::path& candidate :
         {bundleOnHost / executable, binFolder / (executable + std::to_string(dataModel)), binFolder / executable})
        if (isProgram(candidate)) return candidate;
    return std::nullopt;
}

}  // namespace

std::vector<InstalledApp> installedApps(const fs::path& deviceRoot, const fs::path& binFolder, int dataModel) {
    std::vector<InstalledApp> apps;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(hostPathIn(deviceRoot, kApplicationsFolder), ec)) {
        if (entry.path().extension() != ".app") continue;
        std::string contents;
        if (!readWholeFile(entry.path() / "Info.plist", kMaxInfoBytes, contents)) continue;
        const auto info =
            plist::parse(std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
        if (!info) continue;
        const auto name = stringUnder(*info, "CFBundleDisplayName");
        const auto executable = stringUnder(*info, "CFBundleExecutable");
        if (!name || !executable) continue;
        const auto program = programFor(entry.path(), *executable, binFolder, dataModel);
        if (!program) continue;
        apps.push_back({*name, stringUnder(*info, "CFBundleIdentifier").value_or(""),
                        std::string(kApplicationsFolder) + "/" + entry.path().filename().string(), *program});
    }
    std::ranges::sort(apps, {}, &InstalledApp::name);
    return apps;
}

Result<void> installSystemApps(const fs::path& deviceRoot, const fs::path& shareFolder) {
    std::error_code ec;
    for (const fs::directory_entry& bundle : fs::directory_iterator(shareFolder, ec)) {
        if (bundle.path().extension() != ".app") continue;
        const fs::path target =
            hostPathIn(deviceRoot, std::string(kApplicationsFolder) + "/" + bundle.path().filename().string());
        fs::create_directories(target, ec);
        if (!ec)
            fs::copy(bundle.path(), target, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
        if (ec) return Error("cannot install " + bundle.path().filename().string() + ": " + ec.message());
    }
    if (ec) return Error("cannot read " + shareFolder.string() + ": " + ec.message());
    return {};
}

std::optional<fs::path> iconFile(const fs::path& deviceRoot, const InstalledApp& app) {
    const fs::path icon = hostPathIn(deviceRoot, app.bundle) / kIconName;
    std::error_code ec;
    if (!fs::is_regular_file(icon, ec)) return std::nullopt;
    return icon;
}

}  // namespace kt8::device
