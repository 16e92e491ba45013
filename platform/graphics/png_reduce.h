#pragma once
// A PNG decoded straight to a smaller size, for a picture shown far smaller than it is stored
// (a photo behind the keyboard, in every app that shows one). Its rows go from the inflater
// through unfiltering into an area-averaging reduction as they come, so only two rows of the
// picture are ever held. Inflating is ISA-L's, several times as fast as zlib's, which libpng
// is bound to.
#include <optional>

#include "platform/graphics/bitmap.h"

namespace kt8::gfx {

enum class PNGReduceOutcome {
    Done,
    // A layout this reader leaves to the full decoder: anything but 8-bit RGB or RGBA without
    // interlacing or a transparent colour key.
    Unsupported,
    // Missing, damaged, truncated, or of a size a bitmap may not have.
    NotDecodable,
};

struct PNGReduced {
    PNGReduceOutcome outcome = PNGReduceOutcome::NotDecodable;
    std::optional<Bitmap> bitmap;  // when Done
};

// The PNG that `fd` reads from its start, reduced to `width` by `height`, which must be no larger
// than it either way. The descriptor's position is not used or moved.
PNGReduced decodePNGReduced(int fd, int width, int height);

}  // namespace kt8::gfx
