#include "platform/foundation/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kt8 {

int openRegularFile(const std::filesystem::path& path) {
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer; the type is
    // judged on what was opened, so a file swapped in after a check cannot slip through.
    return keepIfRegular(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

int keepIfRegular(int fd) {
    if (fd < 0) return -1;
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    // Reads from a regular file are plain blocking reads again, as stdio and libraries expect.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* openRegularFileStream(const std::filesystem::path& path) {
    const int fd = openRegularFile(path);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) ::close(fd);
    return stream;
}

bool readWholeDescriptor(int fd, std::size_t limit, std::string& contents) {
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
    return ok;
}

bool readFullyAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        offset += static_cast<std::uint64_t>(got);
        out += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace kt8
