#include "platform/deviceimage/PhotoAlbum.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/WriterTemporary.h"
#include "platform/graphics/image_decode.h"
#include "platform/graphics/jpeg_codec.h"
#include "platform/foundation/DevicePaths.h"

namespace kt8 {

namespace {

namespace fs = std::filesystem;

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The name the album file gets before any numbering.
fs::path albumName(const fs::path& picture, std::span<const std::uint8_t> bytes) {
    const std::string extension = lowercase(picture.extension().string());
    const bool isJPEG = gfx::looksLikeJPEG(bytes);
    const bool fits = isJPEG ? extension == ".jpg" || extension == ".jpeg" : extension == ".png";
    fs::path name = picture.filename();
    if (!fits) name += isJPEG ? ".jpg" : ".png";
    return name;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return ::fsync(fd) == 0;
}

// The complete file is written under a temporary name and then linked to its album name, which
// fails rather than replaces when the name is taken: the album never shows a half file and never
// loses one, even with two additions racing. The temporary stays locked until it is unlinked, and
// those of additions killed halfway are removed by the next. Everything happens inside the album
// folder as it was opened, through the device's jail.
Result<std::string> linkUnderFreeName(int album, const fs::path& name, std::span<const std::uint8_t> bytes) {
    const std::string albumName = kSavedPhotosFolder;
    removeOrphanedTemporaries(album);
    const std::optional<WriterTemporary> temporary = createWriterTemporary(album, name.string());
    if (!temporary) return Error("cannot write into the album " + albumName + ": " + std::strerror(errno));
    const bool written = writeAll(temporary->fd, bytes);
    const int writeErrno = errno;
    std::optional<std::string> made;
    std::string why = written ? "" : "cannot write into the album " + albumName + ": " + std::strerror(writeErrno);
    for (int n = 1; written && n < 10000; ++n) {
        const std::string candidate =
            n == 1 ? name.string() : name.stem().string() + "-" + std::to_string(n) + name.extension().string();
        if (::linkat(album, temporary->name.c_str(), album, candidate.c_str(), 0) == 0) {
            made = albumName + "/" + candidate;
            break;
        }
        if (errno != EEXIST) {
            why = "cannot add " + albumName + "/" + candidate + ": " + std::strerror(errno);
            break;
        }
    }
    ::unlinkat(album, temporary->name.c_str(), 0);
    ::close(temporary->fd);
    if (!made) return Error(why.empty() ? "no free name for " + name.string() + " in the album" : why);
    return *made;
}

}  // namespace

Result<std::string> addPhotoToAlbum(const fs::path& picture, const fs::path& deviceRoot) {
    std::string contents;
    if (!readWholeFile(picture, gfx::kMostPictureFileBytes, contents))
        return Error("cannot read " + picture.string() + " (missing, unreadable or larger than 256 MB)");
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
    // Checked at the smallest size the decoder reaches: every byte is still read, for less work.
    if (!gfx::decodeImage(bytes, 1)) return Error(picture.string() + " " + gfx::whyNotDecodable(bytes));
    const Result<wire::Descriptor> album = DeviceFiles::at(deviceRoot).openFolder(kSavedPhotosFolder);
    if (!album && isRefusal(album.error())) return Error(album.error());
    if (!album) return Error("the device at " + deviceRoot.string() + " has no photo album");
    return linkUnderFreeName(album->get(), albumName(picture, bytes), bytes);
}

}  // namespace kt8
