/*
 * Creates a device folder on the host and reads back what kind of device it holds. createDevice
 * makes the folders first, fills them with the hook library, the system apps and the photos, and
 * writes the device's record last; readDeviceInfo takes a readable record as the sign that a
 * device is there. defaultDevice joins the two, creating a device only when no record could be
 * read.
 */
#include "platform/deviceimage/DeviceLayout.h"

#include <cstdlib>
#include <system_error>

#include "platform/deviceimage/InstalledApps.h"
#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/plist/plist.h"

namespace kt8 {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxInfoBytes = 1 << 16;
// No hook library or filter list comes near this.
constexpr std::size_t kMaxInstalledFileBytes = std::size_t(256) << 20;

// Copies a file of the build into the device, through its jail.
Result<void> copyInto(const DeviceFiles& files, const fs::path& from, const std::string& to) {
    std::string contents;
    if (!readWholeFile(from, kMaxInstalledFileBytes, contents)) return Error("cannot install " + from.string());
    return files.writeAtomically(to,
                                 std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
}

}  // namespace

Result<void> createDevice(const fs::path& root, const DeviceInfo& info, const InstallSources& sources,
                          SamplePhotoSet photos) {
    std::error_code ec;
    // A root that already exists is no error here, which matters when defaultDevice comes back to
    // a folder that has no readable record.
    fs::create_directories(root, ec);
    if (ec) return Error("cannot create " + root.string() + ": " + ec.message());
    const DeviceFiles files = DeviceFiles::at(root);
    const char* folders[] = {
        "/var/mobile/Library/Preferences",
        "/Library/Application Support/Ktint8/backImage",
        kSavedPhotosFolder,
        kLoaderLibraryFolder,
        "/var/log",
        "/System/Library/CoreServices",
        kApplicationsFolder,
    };
    for (const char* folder : folders)
        if (auto made = files.makeFolders(folder); !made) return made;
    // The hook library is universal: the same file serves the device's apps of either data model.
    const std::string loaderFolder = kLoaderLibraryFolder;
    for (const char* name : {"Keytint8.dylib", "Keytint8.plist"})
        if (auto copied = copyInto(files, sources.buildLibFolder / name, loaderFolder + "/" + name); !copied)
            return copied;

    if (auto installed = device::installSystemApps(root, sources.shareFolder()); !installed) return installed;
    if (auto written = writeSamplePhotos(root, photos); !written) return written;

    // The record comes last because each failure above returns first: a fresh root that was only
    // half laid out has no record, so readDeviceInfo finds no device in it.
    plist::Dictionary record;
    record.emplace("Model", std::string(traitsOf(info.model).name));
    record.emplace("DataModel", info.dataModel);
    const std::string xml = plist::writeXml(plist::Value(std::move(record)));
    return files.writeAtomically(kDeviceInfoPath,
                                 std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
}

std::optional<DeviceInfo> readDeviceInfo(const fs::path& root) {
    const Result<std::string> contents = DeviceFiles::at(root).readWhole(kDeviceInfoPath, kMaxInfoBytes);
    if (!contents) return std::nullopt;
    auto value = plist::parse(std::span(reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()));
    if (!value) return std::nullopt;
    DeviceInfo info;
    // A missing, non-string or unknown model does not make the device unreadable: a record naming
    // "watch" is read as a phone.
    if (const plist::Value* model = value->find("Model"); model && model->get<std::string>())
        info.model = deviceModelNamed(*model->get<std::string>()).value_or(DeviceModel::Phone);
    // Only an integer of exactly 32 selects the 32-bit model; 16, for instance, gives 64, and so
    // does a record without the key.
    if (const plist::Value* data = value->find("DataModel"); data && data->get<plist::Integer>())
        info.dataModel = data->get<plist::Integer>()->asSigned().value_or(64) == 32 ? 32 : 64;
    return info;
}

Result<fs::path> defaultDevice(const InstallSources& sources) {
    fs::path base;
    // A variable set to nothing counts as unset: with XDG_DATA_HOME empty and HOME at /home/me,
    // the root is /home/me/.local/share/keytint8/device.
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
