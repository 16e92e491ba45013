#include "platform/foundation/WriterTemporary.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kt8 {

namespace {

constexpr std::string_view kMarker = ".kt8tmp.";
// mkstemp's part of the name: six letters or digits.
constexpr std::size_t kRandomLength = 6;
// Leaves room for the marker, a PID and the random part within a file name's 255 bytes.
constexpr std::size_t kLongestNamePart = 200;

bool isRandomPart(std::string_view text) {
    if (text.size() != kRandomLength) return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The writer's PID in a temporary's name, or nothing for a name that is not a temporary's.
std::optional<pid_t> writerOf(std::string_view name) {
    const std::size_t marker = name.rfind(kMarker);
    if (name.empty() || name.front() != '.' || marker == std::string_view::npos || marker == 0) return std::nullopt;
    const std::string_view rest = name.substr(marker + kMarker.size());
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || !isRandomPart(rest.substr(dot + 1))) return std::nullopt;
    pid_t pid = 0;
    const std::string_view digits = rest.substr(0, dot);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
    return pid;
}

bool processIsGone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

// Removes `name` from the folder open as `dir` when it is a regular file whose lock can be taken,
// and is still the file that was locked when it is removed.
void removeIfUnlocked(int dir, const char* name) {
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        ::unlinkat(dir, name, 0);
    ::close(fd);
}

}  // namespace

std::optional<WriterTemporary> createWriterTemporary(const std::filesystem::path& target) {
    const std::string name = target.filename().string().substr(0, kLongestNamePart);
    const std::string file = "." + name + std::string(kMarker) + std::to_string(::getpid()) + ".XXXXXX";
    std::string path = (target.parent_path() / file).string();
    // mkostemp creates the file exclusively with owner-only access: nobody can swap or read it
    // before it is complete.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        ::close(fd);
        errno = err;
        return std::nullopt;
    }
    return WriterTemporary{fd, std::move(path)};
}

void removeOrphanedTemporaries(const std::filesystem::path& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    const int dir = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<pid_t> writer = writerOf(entry->d_name);
        if (writer && processIsGone(*writer)) removeIfUnlocked(dir, entry->d_name);
    }
    ::closedir(listing);
}

}  // namespace kt8
