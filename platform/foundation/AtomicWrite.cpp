#include "platform/foundation/AtomicWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/WriterTemporary.h"

namespace kt8 {

namespace {

// How a failure names a file: as the host's path for host tools, as the device's for apps.
using PathNamer = std::string (*)(const std::filesystem::path&);

std::string hostPathName(const std::filesystem::path& path) { return path.string(); }

std::string reason(const std::string& what, const std::filesystem::path& path, PathNamer name, int err) {
    return what + " " + name(path) + ": " + std::strerror(err);
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

Result<void> replaceWhole(const std::filesystem::path& hostPath, const ByteMaker& make, const std::string& whyNotMade,
                          PathNamer name) {
    const std::filesystem::path folder = hostPath.parent_path();
    removeOrphanedTemporaries(folder);
    const std::optional<WriterTemporary> temporary = createWriterTemporary(hostPath);
    if (!temporary) return Error(reason("cannot create a file in", folder, name, errno));
    const int fd = temporary->fd;
    int err = 0;
    const bool made = make([&](std::span<const std::uint8_t> piece) {
        const bool written = writeAll(fd, piece);
        if (!written) err = errno;
        return written;
    });
    // A maker that stopped because a write failed says nothing of its own: the write's error counts.
    bool ok = made && err == 0;
    if (ok && ::fchmod(fd, 0644) != 0) ok = false, err = errno;
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    // Renamed or removed while still locked, so that no other writer takes it for an orphan. Once
    // fsync has answered, the bytes are on disk and closing cannot lose them.
    if (ok && ::rename(temporary->path.c_str(), hostPath.c_str()) != 0) ok = false, err = errno;
    if (!ok) ::unlink(temporary->path.c_str());
    ::close(fd);
    if (!ok) return Error(made || err != 0 ? reason("cannot write", hostPath, name, err) : whyNotMade);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

ByteMaker bytesAsThey(std::span<const std::uint8_t> bytes) {
    return [bytes](const ByteSink& sink) { return sink(bytes); };
}

}  // namespace

Result<void> atomicWriteFile(const std::filesystem::path& hostPath, std::span<const std::uint8_t> bytes) {
    return replaceWhole(hostPath, bytesAsThey(bytes), {}, hostPathName);
}

Result<void> atomicWriteDeviceFile(std::string_view devicePath, std::span<const std::uint8_t> bytes) {
    return replaceWhole(hostPathFor(devicePath), bytesAsThey(bytes), {}, devicePathOf);
}

Result<void> atomicWriteDeviceFile(std::string_view devicePath, const ByteMaker& make, const std::string& whyNotMade) {
    return replaceWhole(hostPathFor(devicePath), make, whyNotMade, devicePathOf);
}

bool readWholeFile(const std::filesystem::path& hostPath, std::size_t limit, std::string& contents) {
    const int fd = openRegularFile(hostPath);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) <= limit;
    contents.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
        if (contents.size() > limit) ok = false;
    }
    ::close(fd);
    return ok;
}

}  // namespace kt8
