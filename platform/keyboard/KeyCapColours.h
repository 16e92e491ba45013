#pragma once
// The colours of the keyboard's caps in its light and dark styles, shared by the caps and by the
// balloons that rise from them, so that a balloon is of a piece with its key.
#include "platform/graphics/color.h"

namespace kt8 {

struct KeyCapColours {
    gfx::Color shadow;
    gfx::Color bright;  // character keys and space, and others while pressed or on
    gfx::Color dim;
    gfx::Color caption;
};

inline KeyCapColours keyCapColours(bool light) {
    if (light) return {{0.53, 0.54, 0.56, 1}, {1, 1, 1, 1}, {0.68, 0.7, 0.73, 1}, {0, 0, 0, 1}};
    return {{0.05, 0.05, 0.05, 1}, {0.35, 0.35, 0.36, 1}, {0.2, 0.2, 0.21, 1}, {1, 1, 1, 1}};
}

}  // namespace kt8
