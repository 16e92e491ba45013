#pragma once
// An app's icon as the device shows it, read from the app's bundle. The file comes with the app,
// so it is judged by its header before any pixel is decoded, and it is decoded straight to the
// size the device shows icons at: whatever the file claims, an icon costs the device no more than
// that square.
#include <cstdint>
#include <optional>

#include "platform/graphics/bitmap.h"
#include "platform/wire/Descriptor.h"

namespace kt8::device {

// No icon the platform asks an app for is larger than this a side; a file that claims more is
// not an icon.
inline constexpr std::int64_t kMostIconFileSide = 1024;

// The PNG icon in `file`, at most `side` pixels a side (a smaller one as it is); nothing when the
// file is damaged or larger than kMostIconFileSide either way.
std::optional<gfx::Bitmap> loadAppIcon(wire::Descriptor file, int side);

}  // namespace kt8::device
