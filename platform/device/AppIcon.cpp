#include "platform/device/AppIcon.h"

#include <algorithm>

#include "platform/graphics/picture_file.h"

namespace kt8::device {

std::optional<gfx::Bitmap> loadAppIcon(wire::Descriptor file, int side) {
    // Reads the header alone; the pixels wait until the size is known to be an icon's.
    const auto picture = gfx::PictureFile::adoptPNG(file.release());
    if (!picture || side <= 0 || picture->width() > kMostIconFileSide || picture->height() > kMostIconFileSide)
        return std::nullopt;
    const auto pixels = picture->decodeReduced(std::min(picture->width(), side), std::min(picture->height(), side));
    if (!pixels) return std::nullopt;
    return pixels->copy();
}

}  // namespace kt8::device
