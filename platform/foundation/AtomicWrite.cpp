/*
 * Replaces files whole and reads them whole. Host writes open the parent folder and go through
 * replaceInFolder, which fills a locked temporary there, syncs it and renames it over the final
 * name; device writes are handed to the current DeviceFiles. Content arrives through a ByteMaker
 * that pushes pieces into a sink, so a plain span and bytes made on the fly share one path.
 */
#include "platform/foundation/AtomicWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/WriterTemporary.h"

namespace kt8 {

namespace {

std::string reason(const std::string& what, const std::string& name, int err) {
    return what + " " + name + ": " + std::strerror(err);
}

// write may take only part of the bytes, so the loop goes on with the rest and retries when a
// signal interrupts it. On failure errno is left for the caller to read.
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

// The maker holds a view and not a copy, so it must be run while the caller's buffer still exists.
ByteMaker bytesAsThey(std::span<const std::uint8_t> bytes) {
    return [bytes](const ByteSink& sink) { return sink(bytes); };
}

}  // namespace

Result<void> replaceInFolder(int folder, const std::string& name, const ByteMaker& make, const std::string& whyNotMade,
                             const std::string& folderName, const std::string& fileName) {
    removeOrphanedTemporaries(folder);
    const std::optional<WriterTemporary> temporary = createWriterTemporary(folder, name);
    if (!temporary) return Error(reason("cannot create a file in", folderName, errno));
    const int fd = temporary->fd;
    int err = 0;
    const bool made = make([&](std::span<const std::uint8_t> piece) {
        const bool written = writeAll(fd, piece);
        // Saved at once, since whatever the maker does next may overwrite errno.
        if (!written) err = errno;
        return written;
    });
    // A maker that stopped because a write failed says nothing of its own: the write's error counts.
    bool ok = made && err == 0;
    // fchmod is not subject to the umask, so the file ends up with exactly 0644. From here on each
    // step runs only if all before it succeeded, which keeps `err` at the first cause.
    if (ok && ::fchmod(fd, 0644) != 0) ok = false, err = errno;
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    // Renamed or removed while still locked, so that no other writer takes it for an orphan. Once
    // fsync has answered, the bytes are on disk and closing cannot lose them. A link at the final
    // name is replaced, never followed.
    if (ok && ::renameat(folder, temporary->name.c_str(), folder, name.c_str()) != 0) ok = false, err = errno;
    // After a successful rename the temporary name no longer exists, so only a failure has
    // something to remove.
    if (!ok) ::unlinkat(folder, temporary->name.c_str(), 0);
    ::close(fd);
    // If the disk fills up, the sink answers false, the maker usually does too, and `err` selects
    // the system's reason. `whyNotMade` is used only when the maker gave up with no failed write.
    if (!ok) return Error(made || err != 0 ? reason("cannot write", fileName, err) : whyNotMade);
    ::fsync(folder);
    return {};
}

Result<void> atomicWriteFile(const std::filesystem::path& hostPath, std::span<const std::uint8_t> bytes) {
    // A bare file name has an empty parent path, which open would reject; "." stands for the
    // current folder.
    const std::filesystem::path folderPath = hostPath.parent_path().empty() ? "." : hostPath.parent_path();
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return Error(reason("cannot create a file in", folderPath.string(), errno));
    // The empty `whyNotMade` never shows: this maker fails only when a write does, and then `err`
    // is set.
    Result<void> written = replaceInFolder(folder, hostPath.filename().string(), bytesAsThey(bytes), {},
                                           folderPath.string(), hostPath.string());
    ::close(folder);
    return written;
}

Result<void> atomicWriteDeviceFile(std::string_view devicePath, std::span<const std::uint8_t> bytes) {
    return atomicWriteDeviceFile(devicePath, bytesAsThey(bytes), {});
}

Result<void> atomicWriteDeviceFile(std::string_view devicePath, const ByteMaker& make, const std::string& whyNotMade) {
    return DeviceFiles::current().writeAtomically(devicePath, make, whyNotMade);
}

bool readWholeFile(const std::filesystem::path& hostPath, std::size_t limit, std::string& contents) {
    const int fd = openRegularFile(hostPath);
    if (fd < 0) return false;
    const bool ok = readWholeDescriptor(fd, limit, contents);
    ::close(fd);
    return ok;
}

}  // namespace kt8
