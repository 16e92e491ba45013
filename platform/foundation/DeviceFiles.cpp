/*
 * Turns device paths into descriptors opened inside one root folder and works through those. The
 * public calls first reduce the path with deviceRelativePath, then hand it to resolve, the single
 * place that walks it and words a failed walk. Replacing or removing an entry resolves only its
 * parent folder and acts on the last name within it, so a link at that name is not followed. A
 * root that failed to open is remembered and reported by resolve at each later call.
 */
#include "platform/foundation/DeviceFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/WriterTemporary.h"

namespace kt8 {

namespace {

// openat2 answers EAGAIN when a rename elsewhere raced its walk; another walk settles it.
constexpr int kResolveAttempts = 16;

// resolve begins its refusals with this and isRefusal looks for it, so no other reason may begin
// the same way.
constexpr std::string_view kRefused = "refused ";

std::string deviceName(const std::string& relative) { return "/" + relative; }

// "a/b/c" has the parent "a/b" and the last part "c"; a bare "c" has the parent "", which resolve
// takes as the root. Both helpers expect the plain form from deviceRelativePath, without a
// trailing slash.
std::string parentOf(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

std::string lastPartOf(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

std::string because(const std::string& what, const std::string& relative, int err) {
    return what + " " + deviceName(relative) + ": " + std::strerror(err);
}

}  // namespace

bool isRefusal(const std::string& reason) { return reason.starts_with(kRefused); }

DeviceFiles DeviceFiles::at(const std::filesystem::path& root) {
    // O_PATH gives a handle to start walks from, without needing permission to read the folder.
    wire::Descriptor fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Saved at once, before the calls below can change errno.
    const int rootError = fd ? 0 : errno;
    std::error_code ec;
    const std::filesystem::path plain = std::filesystem::absolute(root, ec).lexically_normal();
    // The comparison is on the text of the path: "/usr/.." becomes "/" and counts as the whole
    // host, while a link that points to "/" does not.
    const bool wholeHost = plain == plain.root_path();
    return DeviceFiles(std::move(fd), rootError, wholeHost);
}

DeviceFiles DeviceFiles::current() { return at(deviceRoot()); }

Result<wire::Descriptor> DeviceFiles::resolve(const std::string& relative, std::uint64_t flags, std::uint64_t mode,
                                              const std::string& what) const {
    open_how how{};
    how.flags = flags | O_CLOEXEC;
    // openat2 rejects a mode other than zero unless the flags create a file, so callers that only
    // open pass 0.
    how.mode = mode;
    // RESOLVE_BENEATH refuses absolute links, which are ordinary when the root is the host's "/",
    // so it is dropped there. Magic links, as under /proc, stay refused in both cases.
    how.resolve = RESOLVE_NO_MAGICLINKS | (wholeHost_ ? 0 : RESOLVE_BENEATH);
    if (!root_) return Error(because(what, relative, rootError_));
    // The kernel does not accept an empty path; "." opens the root itself.
    const char* path = relative.empty() ? "." : relative.c_str();
    long fd = -1;
    for (int attempt = 0; attempt < kResolveAttempts; ++attempt) {
        fd = ::syscall(SYS_openat2, root_.get(), path, &how, sizeof how);
        // Only EAGAIN earns another walk. If the last attempt still gives it, it is reported below
        // as an ordinary error.
        if (fd >= 0 || errno != EAGAIN) break;
    }
    if (fd >= 0) return wire::Descriptor(static_cast<int>(fd));
    // EXDEV is how openat2 reports a walk that would leave the root; a missing file or lacking
    // permission keeps its own errno text and is not a refusal.
    if (errno != EXDEV) return Error(because(what, relative, errno));
    const std::string refusal =
        std::string(kRefused) + deviceName(relative) + ": a symbolic link on its way leads outside the device";
    writeSystemLogLine(refusal);
    return Error(refusal);
}

Result<wire::Descriptor> DeviceFiles::openForReading(std::string_view devicePath) const {
    const std::string relative = deviceRelativePath(devicePath);
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer.
    Result<wire::Descriptor> opened = resolve(relative, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, "cannot read");
    if (!opened) return opened;
    // release gives the descriptor up before keepIfRegular judges it, and the answer is wrapped
    // again below, so no two Descriptors own it.
    const int fd = keepIfRegular(opened->release());
    if (fd < 0) return Error("cannot read " + deviceName(relative) + ": it is not a regular file");
    return wire::Descriptor(fd);
}

Result<std::string> DeviceFiles::readWhole(std::string_view devicePath, std::size_t limit) const {
    const Result<wire::Descriptor> file = openForReading(devicePath);
    if (!file) return Error(file.error());
    std::string contents;
    // The one false answer covers a failed read and a file over the limit, which is why the
    // message names both.
    if (!readWholeDescriptor(file->get(), limit, contents))
        return Error("cannot read " + deviceName(deviceRelativePath(devicePath)) + ": unreadable or larger than " +
                     std::to_string(limit) + " bytes");
    return contents;
}

Result<wire::Descriptor> DeviceFiles::openFolder(std::string_view devicePath) const {
    return resolve(deviceRelativePath(devicePath), O_RDONLY | O_DIRECTORY, 0, "cannot open the folder");
}

Result<wire::Descriptor> DeviceFiles::openForAppending(std::string_view devicePath) const {
    const std::string relative = deviceRelativePath(devicePath);
    Result<wire::Descriptor> opened =
        resolve(relative, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY, 0644, "cannot open");
    if (!opened) return opened;
    const int fd = keepIfRegular(opened->release());
    if (fd < 0) return Error("cannot write " + deviceName(relative) + ": it is not a regular file");
    return wire::Descriptor(fd);
}

Result<struct stat> DeviceFiles::status(std::string_view devicePath) const {
    const std::string relative = deviceRelativePath(devicePath);
    // O_PATH is enough for fstat and needs no right to read the file, nor does it set off a FIFO
    // or a device.
    const Result<wire::Descriptor> found = resolve(relative, O_PATH, 0, "cannot find");
    if (!found) return Error(found.error());
    struct stat info {};
    if (::fstat(found->get(), &info) != 0) return Error(because("cannot find", relative, errno));
    return info;
}

Result<std::vector<std::string>> DeviceFiles::list(std::string_view folder) const {
    Result<wire::Descriptor> opened = openFolder(folder);
    if (!opened) return Error(opened.error());
    DIR* listing = ::fdopendir(opened->get());
    if (!listing) return Error(because("cannot list", deviceRelativePath(folder), errno));
    // fdopendir owns the descriptor once it succeeds and closedir closes it. Releasing earlier
    // would leak it on failure; not releasing would close it twice.
    opened->release();
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(listing);
    std::ranges::sort(names);
    return names;
}

Result<void> DeviceFiles::makeFolders(std::string_view folder) const {
    const std::string relative = deviceRelativePath(folder);
    // For "/" the loop below has nothing to do, and this open alone decides the result.
    Result<wire::Descriptor> here = resolve("", O_PATH | O_DIRECTORY, 0, "cannot create a folder in");
    std::size_t start = 0;
    while (here && start < relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        // For "var/log/app" this is "var", "var/log", then "var/log/app". Each is resolved again
        // from the root, while mkdirat gets only the newest part, relative to the folder before
        // it.
        const std::string made = relative.substr(0, end);
        // A name that is taken is never followed here: the jailed open after it judges where it leads.
        if (::mkdirat(here->get(), relative.substr(start, end - start).c_str(), 0755) != 0 && errno != EEXIST)
            return Error(because("cannot create the folder", made, errno));
        // EEXIST may mean a file rather than a folder; O_DIRECTORY makes this open fail then,
        // which ends the loop with the reason in `here`.
        here = resolve(made, O_PATH | O_DIRECTORY, 0, "cannot create the folder");
        start = end + 1;
    }
    if (!here) return Error(here.error());
    return {};
}

Result<void> DeviceFiles::writeAtomically(std::string_view devicePath, std::span<const std::uint8_t> bytes) const {
    // The bytes go through the same path as made content. The lambda holds a view of them, not a
    // copy.
    return writeAtomically(devicePath, [bytes](const ByteSink& sink) { return sink(bytes); }, {});
}

Result<void> DeviceFiles::writeAtomically(std::string_view devicePath, const ByteMaker& make,
                                          const std::string& whyNotMade) const {
    const std::string relative = deviceRelativePath(devicePath);
    if (relative.empty()) return Error("cannot write /: it is a folder");
    const std::string parent = parentOf(relative);
    // The parent must already exist: nothing here creates it, so makeFolders comes first for a new
    // folder.
    const Result<wire::Descriptor> folder = resolve(parent, O_RDONLY | O_DIRECTORY, 0, "cannot create a file in");
    if (!folder) return Error(folder.error());
    return replaceInFolder(folder->get(), lastPartOf(relative), make, whyNotMade, deviceName(parent),
                           deviceName(relative));
}

Result<void> DeviceFiles::remove(std::string_view devicePath) const {
    const std::string relative = deviceRelativePath(devicePath);
    // Paths such as "/.." also reduce to "" and are stopped here.
    if (relative.empty()) return Error("cannot remove /: it is the device itself");
    const Result<wire::Descriptor> folder = resolve(parentOf(relative), O_RDONLY | O_DIRECTORY, 0, "cannot remove");
    if (!folder) return Error(folder.error());
    if (!removeEntry(folder->get(), lastPartOf(relative))) return Error(because("cannot remove", relative, errno));
    return {};
}

}  // namespace kt8
