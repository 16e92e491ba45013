#pragma once
// A picture still in its file. The file is kept open from the moment the picture is loaded, so
// what is decoded later is the very file that was loaded, whatever has been written at its path
// since. Loading reads only the header; the pixels are decoded when they are first wanted, and
// only as many as are wanted: a picture shown far smaller than it is stored is read straight
// into the smaller size. What is decoded is kept for the process while the file is the same one,
// unchanged (same device, inode, size and modification time): every app builds its keyboard's
// background from the same file, often more than once.
#include <filesystem>
#include <memory>

#include "platform/graphics/bitmap.h"

namespace kt8::gfx {

class PictureFile {
public:
    // A PNG whose header can be read and whose size a bitmap may have; nothing otherwise.
    static std::shared_ptr<const PictureFile> openPNG(const std::filesystem::path& path);
    // The same for a regular file already open for reading, which the picture takes over (it is
    // closed when nothing comes of it).
    static std::shared_ptr<const PictureFile> adoptPNG(int fd);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The whole picture; nothing when the file turns out damaged or memory cannot be had.
    std::shared_ptr<const Bitmap> decodeWhole() const;
    // The picture reduced by area averaging to `width` by `height`, no larger than it either way;
    // nothing as for decodeWhole.
    std::shared_ptr<const Bitmap> decodeReduced(int width, int height) const;

    struct Identity {
        std::uint64_t device, inode, size, modifiedNanoseconds;
        friend bool operator==(const Identity&, const Identity&) = default;
    };

private:
    PictureFile(int fd, const Identity& identity, int width, int height);

    int fd_;
    Identity identity_;
    int width_, height_;
};

}  // namespace kt8::gfx
