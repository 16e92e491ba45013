/*
 * Draws an image's stored bitmap into a rectangle by way of the unit square, where turning and
 * mirroring do not depend on the picture's size. An image without pixels draws nothing, and the
 * canvas gets its earlier state back afterwards.
 */
#include "platform/uikit/ImageDrawing.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIKitBridge.h"

namespace kt8 {

namespace {

// Where a point of the stored bitmap shows, both in unit coordinates with y down.
gfx::AffineTransform shownFromStored(UIImageOrientation orientation) {
    switch (orientation) {
    case UIImageOrientationDown: return {-1, 0, 0, -1, 1, 1};
    case UIImageOrientationLeft: return {0, -1, 1, 0, 0, 1};   // turned a quarter anticlockwise
    // x becomes 1 - y and y becomes x, so the stored top left corner (0, 0) shows at the top right
    // (1, 0). The translation brings the turned square back onto the unit square.
    case UIImageOrientationRight: return {0, 1, -1, 0, 1, 0};  // turned a quarter clockwise
    case UIImageOrientationUpMirrored: return {-1, 0, 0, 1, 1, 0};
    case UIImageOrientationDownMirrored: return {1, 0, 0, -1, 0, 1};
    case UIImageOrientationLeftMirrored: return {0, 1, 1, 0, 0, 0};
    case UIImageOrientationRightMirrored: return {0, -1, -1, 0, 1, 1};
    default: return {1, 0, 0, 1, 0, 0};
    }
}

}  // namespace

void drawImageUpright(gfx::Canvas& canvas, const UIImage* image, CGRect rect) {
    const auto pixels = image && image->CGImage() ? image->CGImage()->pixels() : nullptr;
    if (!pixels) return;
    const gfx::Rect r = toGfx(rect);
    canvas.save();
    // These act on the bitmap in reverse order: it is oriented in the unit square, then stretched,
    // then moved. Stretching first would swap the rectangle's sides on a quarter turn.
    canvas.translate(r.x, r.y);
    canvas.concat({r.width, 0, 0, r.height, 0, 0});
    canvas.concat(shownFromStored(image->imageOrientation()));
    canvas.drawBitmap(*pixels, {0, 0, 1, 1});
    canvas.restore();
}

}  // namespace kt8
