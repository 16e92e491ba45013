// Installing the device's own app bundles whole, and only when the device's are missing or older.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "platform/deviceimage/InstalledApps.h"
#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/WriterTemporary.h"

namespace kt8::device {

namespace {

namespace fs = std::filesystem;

// Every installed bundle records the build it came from: the newest modification time of the
// build's files of that bundle, in nanoseconds. A bundle older than the build's is replaced.
constexpr const char* kStampName = ".build-stamp";
constexpr std::size_t kMaxStampBytes = 32;
constexpr std::size_t kMaxBundleFileBytes = std::size_t(64) << 20;
// Each attempt follows another start's change to the bundle; a few are plenty.
constexpr int kPlaceAttempts = 8;

// A bundle as the build makes it: its folders and files relative to the bundle, and its stamp.
struct BuildBundle {
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    std::int64_t stamp = 0;
};

std::int64_t nanoseconds(const struct timespec& time) {
    return std::int64_t(time.tv_sec) * 1'000'000'000 + std::int64_t(time.tv_nsec);
}

Result<BuildBundle> readBuildBundle(const fs::path& source) {
    BuildBundle bundle;
    std::error_code ec;
    for (auto entry = fs::recursive_directory_iterator(source, ec); !ec && entry != fs::recursive_directory_iterator();
         entry.increment(ec)) {
        struct stat info {};
        if (::lstat(entry->path().c_str(), &info) != 0) continue;
        const fs::path relative = entry->path().lexically_relative(source);
        if (S_ISDIR(info.st_mode)) bundle.folders.push_back(relative);
        if (!S_ISREG(info.st_mode)) continue;
        bundle.files.push_back(relative);
        bundle.stamp = std::max(bundle.stamp, nanoseconds(info.st_mtim));
    }
    if (ec) return Error("cannot read " + source.string() + ": " + ec.message());
    // Folders before what they hold.
    std::ranges::sort(bundle.folders);
    return bundle;
}

enum class Installed { Missing, Older, Current };

// The build stamp a bundle of /Applications records; 0 for none that can be read, and the refusal
// for a bundle that leads outside the device.
Result<std::int64_t> recordedStamp(const DeviceFiles& files, const std::string& name) {
    const std::string bundle = std::string(kApplicationsFolder) + "/" + name;
    if (const auto inside = files.status(bundle); !inside && isRefusal(inside.error())) return Error(inside.error());
    const Result<std::string> recorded = files.readWhole(bundle + "/" + kStampName, kMaxStampBytes);
    if (!recorded) return isRefusal(recorded.error()) ? Result<std::int64_t>(Error(recorded.error())) : 0;
    std::int64_t stamp = 0;
    const auto [end, ec] = std::from_chars(recorded->data(), recorded->data() + recorded->size(), stamp);
    if (ec != std::errc() || end != recorded->data() + recorded->size()) return 0;
    return stamp;
}

// What the device holds under `name` in its /Applications folder, open as `apps`. A bundle that
// leads outside the device is refused.
Result<Installed> installedState(const DeviceFiles& files, int apps, const std::string& name, std::int64_t stamp) {
    struct stat entry {};
    if (::fstatat(apps, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return Installed::Missing;
        return Error("cannot look at " + std::string(kApplicationsFolder) + "/" + name + ": " + std::strerror(errno));
    }
    const Result<std::int64_t> installed = recordedStamp(files, name);
    if (!installed) return Error(installed.error());
    return *installed >= stamp ? Installed::Current : Installed::Older;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the file `name` in the folder open as `folder`, which this installer made and alone writes.
Result<void> makeFile(int folder, const fs::path& name, std::string_view bytes) {
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const bool made = fd >= 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!made) return Error("cannot write " + name.string() + ": " + std::strerror(err));
    return {};
}

// Fills the fresh folder open as `folder` with a copy of the build's bundle and its stamp.
Result<void> fill(int folder, const fs::path& source, const BuildBundle& bundle) {
    for (const fs::path& sub : bundle.folders)
        if (::mkdirat(folder, sub.c_str(), 0755) != 0)
            return Error("cannot make " + sub.string() + ": " + std::strerror(errno));
    for (const fs::path& file : bundle.files) {
        std::string contents;
        if (!readWholeFile(source / file, kMaxBundleFileBytes, contents))
            return Error("cannot read " + (source / file).string());
        if (auto made = makeFile(folder, file, contents); !made) return made;
    }
    if (auto made = makeFile(folder, kStampName, std::to_string(bundle.stamp)); !made) return made;
    // Made owner-only, so that nobody could touch it while it was built; a bundle is for all to read.
    if (::fchmod(folder, 0755) != 0 || ::fsync(folder) != 0)
        return Error(std::string("cannot finish the bundle: ") + std::strerror(errno));
    return {};
}

// Puts the built bundle `built` of /Applications (open as `apps`) under `name`: beside nothing
// when the name is free, in exchange for an older bundle otherwise, which then goes. Another
// start may put its own copy there first; a current one is then kept and ours goes.
Result<void> putInPlace(const DeviceFiles& files, int apps, const std::string& built, const std::string& name,
                        Installed state, std::int64_t stamp) {
    for (int attempt = 0; attempt < kPlaceAttempts; ++attempt) {
        if (state == Installed::Current) {
            removeEntry(apps, built);
            return {};
        }
        const unsigned how = state == Installed::Missing ? RENAME_NOREPLACE : RENAME_EXCHANGE;
        if (::renameat2(apps, built.c_str(), apps, name.c_str(), how) == 0) {
            // An older bundle exchanged for ours is now under the temporary name. A start of a
            // newer build may have put its bundle there since we looked: that one goes back.
            if (state == Installed::Older) {
                if (const auto replaced = recordedStamp(files, built); replaced && *replaced > stamp)
                    ::renameat2(apps, built.c_str(), apps, name.c_str(), RENAME_EXCHANGE);
                removeEntry(apps, built);
            }
            return {};
        }
        if (errno != EEXIST && errno != ENOENT)
            return Error(std::string("cannot put it in place: ") + std::strerror(errno));
        const Result<Installed> now = installedState(files, apps, name, stamp);
        if (!now) return Error(now.error());
        state = *now;
    }
    return Error("other starts kept changing it while it was put in place");
}

Result<void> install(const DeviceFiles& files, int apps, const fs::path& source, const std::string& name) {
    const Result<BuildBundle> bundle = readBuildBundle(source);
    if (!bundle) return Error(bundle.error());
    const Result<Installed> state = installedState(files, apps, name, bundle->stamp);
    if (!state) return Error(state.error());
    if (*state == Installed::Current) return {};
    const std::optional<WriterTemporary> built = createWriterTemporary(apps, name, TemporaryKind::Folder);
    if (!built)
        return Error(std::string("cannot make a folder in ") + kApplicationsFolder + ": " + std::strerror(errno));
    Result<void> placed = fill(built->fd, source, *bundle);
    if (placed) placed = putInPlace(files, apps, built->name, name, *state, bundle->stamp);
    if (!placed) removeEntry(apps, built->name);
    ::fsync(apps);
    // Closed last: the lock keeps other starts from taking the folder for a killed start's.
    ::close(built->fd);
    return placed;
}

}  // namespace

Result<void> installSystemApps(const fs::path& deviceRoot, const fs::path& shareFolder) {
    const DeviceFiles files = DeviceFiles::at(deviceRoot);
    Result<wire::Descriptor> apps = files.openFolder(kApplicationsFolder);
    if (!apps && !isRefusal(apps.error())) {
        if (auto made = files.makeFolders(kApplicationsFolder); !made) return made;
        apps = files.openFolder(kApplicationsFolder);
    }
    if (!apps) return Error(apps.error());
    removeOrphanedTemporaries(apps->get(), TemporaryKind::Folder);

    std::vector<fs::path> bundles;
    std::error_code ec;
    for (const fs::directory_entry& bundle : fs::directory_iterator(shareFolder, ec))
        if (bundle.path().extension() == ".app") bundles.push_back(bundle.path());
    if (ec) return Error("cannot read " + shareFolder.string() + ": " + ec.message());
    std::ranges::sort(bundles);
    // One bundle that cannot be installed keeps none of the others from it.
    std::string failures;
    for (const fs::path& bundle : bundles) {
        const std::string name = bundle.filename().string();
        if (auto installed = install(files, apps->get(), bundle, name); !installed)
            failures += (failures.empty() ? "" : "; ") + ("cannot install " + name + ": " + installed.error());
    }
    if (!failures.empty()) return Error(failures);
    return {};
}

}  // namespace kt8::device
