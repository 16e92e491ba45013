/*
 * Paints a view tree into a bitmap, either whole or only where pixels are damaged. Both ways clear
 * the old pixels first, make a canvas scaled to points, shift the view's bounds origin to the
 * bitmap's corner and hand over to the recursive drawViewTree. Each level of the recursion saves
 * and restores the canvas around its own changes, so a child's transform or clip does not reach
 * its siblings.
 */
#include "platform/uikit/ViewRenderer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/uikit/CALayer+Private.h"
#include "platform/uikit/UIKitBridge.h"
#include "platform/uikit/UIView+Private.h"

namespace kt8 {

namespace {

// Rectangles that merely share an edge do not overlap: one spanning x 0 to 10 misses one starting
// at x 10.
bool overlaps(const gfx::Rect& a, const gfx::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

// A view that the clip leaves no part of is not drawn (its text is not even laid out); its
// children are, unless it clips them to itself, as they may lie outside it.
void drawViewTree(const UIView* view, gfx::Canvas& canvas) {
    if (!view || view->isHidden()) return;
    const bool seen = overlaps(toGfx(view->bounds()), canvas.clipExtents());
    // This return must stay ahead of the save below, or the canvas would be left one save deep.
    if (!seen && view->clipsToBounds()) return;
    canvas.save();
    if (view->clipsToBounds()) canvas.clipToRect(toGfx(view->bounds()));
    if (seen) UIViewPrivate::drawContent(view, canvas);
    const CALayer* layer = view->layer();
    for (const Ref<CALayer>& sublayer : layer->sublayers()) {
        canvas.save();
        canvas.translate(double(sublayer->frame().origin.x), double(sublayer->frame().origin.y));
        CALayerPrivate::drawInCanvas(sublayer.get(), canvas);
        canvas.restore();
    }
    for (const Ref<UIView>& child : view->subviews()) {
        canvas.save();
        canvas.concat(toGfx(UIViewPrivate::transformToSuperview(child.get())));
        drawViewTree(child.get(), canvas);
        canvas.restore();
    }
    // Overlay and border come after the children so that no child covers them.
    if (seen) {
        UIViewPrivate::drawOverlay(view, canvas);
        CALayerPrivate::drawBorder(layer, canvas, view->bounds());
    }
    canvas.restore();
}

bool renderViewDamage(const UIView* view, CGFloat scale, gfx::Bitmap& target, const gfx::Damage& damage) {
    if (!view || damage.empty()) return false;
    std::vector<gfx::Rect> clip;
    for (const gfx::PixelRect& r : damage.rects()) {
        for (int y = r.y; y < r.y + r.height; ++y)
            std::memset(target.argbRow(y) + r.x, 0, static_cast<std::size_t>(r.width) * 4);
        clip.push_back({r.x / double(scale), r.y / double(scale), r.width / double(scale), r.height / double(scale)});
    }
    auto canvas = gfx::Canvas::create(target, double(scale));
    if (!canvas) return false;
    // Without this clip, translucent content would blend a second time over pixels that were not
    // cleared.
    canvas->clipToRects(clip);
    const CGRect bounds = view->bounds();
    canvas->translate(-double(bounds.origin.x), -double(bounds.origin.y));
    drawViewTree(view, *canvas);
    return true;
}

bool renderViewInto(const UIView* view, CGFloat scale, std::optional<gfx::Bitmap>& target) {
    if (!view) return false;
    const CGRect bounds = view->bounds();
    // Rounds to the nearest pixel: 100.5 points at scale 1.5 are 150.75, so 151 pixels.
    const auto width = std::llround(double(bounds.size.width * scale)),
               height = std::llround(double(bounds.size.height * scale));
    if (target && target->width() == width && target->height() == height) {
        std::memset(target->data(), 0,
                    static_cast<std::size_t>(target->stride()) * static_cast<std::size_t>(target->height()));
    } else {
        // A failed creation leaves `target` empty, so the next call tries again.
        target = gfx::Bitmap::create(width, height);
        if (!target) return false;
    }
    auto canvas = gfx::Canvas::create(*target, double(scale));
    if (!canvas) return false;
    canvas->translate(-double(bounds.origin.x), -double(bounds.origin.y));
    drawViewTree(view, *canvas);
    return true;
}

std::optional<gfx::Bitmap> renderView(const UIView* view, CGFloat scale) {
    std::optional<gfx::Bitmap> bitmap;
    if (!renderViewInto(view, scale, bitmap)) return std::nullopt;
    return bitmap;
}

}  // namespace kt8
