#include "platform/deviceimage/DeviceLayout.h"

#include <cstdlib>
#include <system_error>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/plist/plist.h"
#include "platform/foundation/DevicePaths.h"

namespace kt8 {

namespace {

namespace fs = std::filesystem;

Result<void> copyInto(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return Error("cannot install " + from.string() + ": " + ec.message());
    return {};
}

}  // namespace

Result<void> createDevice(const fs::path& root, const DeviceInfo& info, const InstallSources& sources,
                          SamplePhotoSet photos) {
    const char* folders[] = {
        "/var/mobile/Library/Preferences",
        "/Library/Application Support/Ktint8/backImage",
        kSavedPhotosFolder,
        kLoaderLibraryFolder,
        "/var/log",
        "/System/Library/CoreServices",
        kAppBundleFolder,
    };
    for (const char* folder : folders) {
        std::error_code ec;
        fs::create_directories(hostPathIn(root, folder), ec);
        if (ec) return Error("cannot create " + hostPathIn(root, folder).string() + ": " + ec.message());
    }
    // The hook library is universal: the same file serves the device's apps of either data model.
    const fs::path loaderFolder = hostPathIn(root, kLoaderLibraryFolder);
    if (auto copied = copyInto(sources.buildLibFolder / "Keytint8.dylib", loaderFolder / "Keytint8.dylib"); !copied)
        return copied;
    if (auto copied = copyInto(sources.buildLibFolder / "Keytint8.plist", loaderFolder / "Keytint8.plist"); !copied)
        return copied;

    std::error_code ec;
    fs::copy(sources.appBundleFolder(), hostPathIn(root, kAppBundleFolder),
             fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    if (ec)
        return Error("cannot install the settings app from " + sources.appBundleFolder().string() + ": " +
                     ec.message());

    if (auto written = writeSamplePhotos(hostPathIn(root, kSavedPhotosFolder), photos); !written) return written;

    plist::Dictionary record;
    record.emplace("Model", std::string(traitsOf(info.model).name));
    record.emplace("DataModel", info.dataModel);
    const std::string xml = plist::writeXml(plist::Value(std::move(record)));
    return atomicWriteFile(hostPathIn(root, kDeviceInfoPath),
                           std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
}

std::optional<DeviceInfo> readDeviceInfo(const fs::path& root) {
    std::string contents;
    if (!readWholeFile(hostPathIn(root, kDeviceInfoPath), 1 << 16, contents)) return std::nullopt;
    auto value = plist::parse(std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
    if (!value) return std::nullopt;
    DeviceInfo info;
    if (const plist::Value* model = value->find("Model"); model && model->get<std::string>())
        info.model = deviceModelNamed(*model->get<std::string>()).value_or(DeviceModel::Phone);
    if (const plist::Value* data = value->find("DataModel"); data && data->get<plist::Integer>())
        info.dataModel = data->get<plist::Integer>()->asSigned().value_or(64) == 32 ? 32 : 64;
    return info;
}

Result<fs::path> defaultDevice(const InstallSources& sources) {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local/share";
    else
        base = fs::temp_directory_path();
    const fs::path root = base / "keytint8" / "device";
    if (readDeviceInfo(root)) return root;
    if (auto created = createDevice(root, DeviceInfo{}, sources); !created) return Error(created.error());
    return root;
}

}  // namespace kt8
