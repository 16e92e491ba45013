/*
 * Creates uniquely named, locked temporaries inside an open folder and clears away those whose
 * writers have died. Creation tries random names until one is free, then locks the new entry;
 * cleaning lists the folder, picks the names whose PID no longer runs, and deletes an entry only
 * after taking its lock. The name pattern ties the two together: what createWriterTemporary
 * builds, writerOf must be able to parse. Both rely on removeEntry for deletion.
 */
#include "platform/foundation/WriterTemporary.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kt8 {

namespace {

std::string_view markerOf(TemporaryKind kind) { return kind == TemporaryKind::File ? ".kt8tmp." : ".kt8build."; }

// Six letters or digits, as mkstemp makes them.
constexpr std::size_t kRandomLength = 6;
constexpr std::string_view kRandomLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Leaves room for the marker, a PID and the random part within a file name's 255 bytes.
constexpr std::size_t kLongestNamePart = 200;
// Names are random: a clash with another writer's is rare, and many in a row are a fault.
constexpr int kNameAttempts = 100;

bool isRandomPart(std::string_view text) {
    return text.size() == kRandomLength && text.find_first_not_of(kRandomLetters) == std::string_view::npos;
}

std::string randomPart() {
    // One generator per thread, seeded on first use, so that threads need no lock to share it.
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kRandomLetters.size() - 1);
    std::string part(kRandomLength, ' ');
    for (char& c : part) c = kRandomLetters[pick(generator)];
    return part;
}

// The writer's PID in a temporary's name, or nothing for a name that is not a temporary's.
std::optional<pid_t> writerOf(std::string_view name, std::string_view marker) {
    // Searches from the end, because the target's own name may contain the marker:
    // ".a.kt8tmp.b.kt8tmp.412.Xy12Zq" gives 412. A marker at 0 would be using the leading dot as
    // its own.
    const std::size_t at = name.rfind(marker);
    if (name.empty() || name.front() != '.' || at == std::string_view::npos || at == 0) return std::nullopt;
    const std::string_view rest = name.substr(at + marker.size());
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || !isRandomPart(rest.substr(dot + 1))) return std::nullopt;
    pid_t pid = 0;
    const std::string_view digits = rest.substr(0, dot);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // The number must fill the whole field, so "12x" is refused. Zero and negative values are
    // refused because kill takes them to mean groups of processes.
    if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
    return pid;
}

// Signal 0 delivers nothing and only tests for existence. A process that may not be signalled
// fails with EPERM instead, and so counts as alive.
bool processIsGone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

// Removes `name` from the folder open as `dir` when it is of `kind` and its lock can be taken,
// and is still what was locked when it is removed.
void removeIfUnlocked(int dir, const char* name, TemporaryKind kind) {
    const int typeFlag = kind == TemporaryKind::Folder ? O_DIRECTORY : 0;
    // O_NONBLOCK keeps the open from hanging on a FIFO of that name, and O_NOFOLLOW makes it fail
    // on a symbolic link.
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | typeFlag);
    if (fd < 0) return;
    struct stat opened {};
    struct stat named {};
    // The order matters: the name is looked up again only once the lock is held, since the entry
    // may have been renamed or replaced between the open and the lock. Equal device and inode
    // numbers show that the name still leads to what was locked. A lock held elsewhere makes flock
    // fail at once, and the entry stays.
    if (::fstat(fd, &opened) == 0 &&
        (kind == TemporaryKind::Folder ? S_ISDIR(opened.st_mode) : S_ISREG(opened.st_mode)) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        removeEntry(dir, name);
    ::close(fd);
}

int makeEntry(int folder, const std::string& name, TemporaryKind kind) {
    // Either kind fails with EEXIST when the name is taken, which tells the caller to try another.
    if (kind == TemporaryKind::File)
        return ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (::mkdirat(folder, name.c_str(), 0700) != 0) return -1;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // The clean-up may overwrite errno, and the caller needs the reason the open failed.
        const int err = errno;
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        errno = err;
    }
    return fd;
}

}  // namespace

std::optional<WriterTemporary> createWriterTemporary(int folder, const std::string& target, TemporaryKind kind) {
    // The cut counts bytes. With the longer marker and a ten-digit PID, a name has at most 1 + 200
    // + 10 + 10 + 1 + 6 = 228 of them.
    const std::string stem =
        "." + target.substr(0, kLongestNamePart) + std::string(markerOf(kind)) + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = stem + randomPart();
        // Made exclusively with owner-only access: nobody can swap or read it before it is complete.
        const int fd = makeEntry(folder, name, kind);
        // Only a clash is worth another name; other failures would most likely repeat.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return std::nullopt;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            removeEntry(folder, name);
            ::close(fd);
            errno = err;
            return std::nullopt;
        }
        // The caller now owns the descriptor and must close it, as the struct does not.
        return WriterTemporary{fd, std::move(name)};
    }
    errno = EEXIST;
    return std::nullopt;
}

void removeOrphanedTemporaries(int folder, TemporaryKind kind) {
    // closedir also closes the descriptor it was given, so the listing gets a duplicate and
    // `folder` stays open for the caller. The two share one read position, hence the rewind before
    // reading.
    const int listed = ::dup(folder);
    if (listed < 0) return;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return;
    }
    ::rewinddir(listing);
    // Names are gathered first and removed after the listing is closed, so that deletions do not
    // disturb the reading.
    std::vector<std::string> orphans;
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<pid_t> writer = writerOf(entry->d_name, markerOf(kind));
        if (writer && processIsGone(*writer)) orphans.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& name : orphans) removeIfUnlocked(folder, name.c_str(), kind);
}

void removeOrphanedTemporaries(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    removeOrphanedTemporaries(fd);
    ::close(fd);
}

bool removeEntry(int folder, const std::string& name) {
    if (::unlinkat(folder, name.c_str(), 0) == 0) return true;
    // Systems differ in how unlink refuses a folder: EISDIR on Linux, EPERM by POSIX. If EPERM had
    // another cause, the open below fails because the entry is no folder.
    if (errno != EISDIR && errno != EPERM) return false;
    const int inside = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inside < 0) return false;
    const int listed = ::dup(inside);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing && listed >= 0) ::close(listed);
    std::vector<std::string> names;
    while (listing)
        if (const dirent* entry = ::readdir(listing)) {
            const std::string_view n = entry->d_name;
            if (n != "." && n != "..") names.emplace_back(n);
        } else {
            break;
        }
    if (listing) ::closedir(listing);
    // Results are not checked here: anything that stays behind makes the final removal fail, and
    // that is what the caller sees. Each level of nesting keeps one descriptor open meanwhile.
    for (const std::string& n : names) removeEntry(inside, n);
    ::close(inside);
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace kt8
