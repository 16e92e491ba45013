#pragma once
// Contexts that draw straight into a canvas of the drawing layer: what a view's drawRect draws
// into while the renderer paints the view.
#include "platform/cg/CGContext.h"

namespace kt8::gfx {
class Canvas;
}

namespace kt8 {
// Draws into `canvas` as it stands (its transform, clip and scale), which must outlive the
// context. The context's own transform starts as the identity and holds only what its caller
// adds; a save or restore of the context saves or restores the canvas too.
CGContextRef createCanvasContext(gfx::Canvas& canvas);
}  // namespace kt8
