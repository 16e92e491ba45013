#pragma once
// The current context while the renderer paints a view: what its drawRect draws into.
#include "platform/uikit/UIGraphics.h"

namespace kt8::gfx {
class Canvas;
}

namespace kt8 {

// While it lives, the current context draws into `canvas` as it stands. Whatever the drawing
// leaves behind (a transform step, a clip, a save without its restore, an image context begun
// and never ended) goes with it, so the view's children are drawn as if it had drawn nothing.
class ViewDrawingContext {
public:
    explicit ViewDrawingContext(gfx::Canvas& canvas);
    ~ViewDrawingContext();
    ViewDrawingContext(const ViewDrawingContext&) = delete;
    ViewDrawingContext& operator=(const ViewDrawingContext&) = delete;

private:
    gfx::Canvas& canvas_;
};

}  // namespace kt8
