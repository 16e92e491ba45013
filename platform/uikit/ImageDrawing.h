#pragma once
// Drawing a picture as it is shown: its stored bitmap turned and mirrored by its orientation code.
#include "platform/cg/CGGeometry.h"

class UIImage;
namespace kt8::gfx {
class Canvas;
}

namespace kt8 {

// Fills `rect` with the picture upright, stretched to the rectangle.
void drawImageUpright(gfx::Canvas& canvas, const UIImage* image, CGRect rect);

}  // namespace kt8
