#include "platform/uikit/ViewRenderer.h"

#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/uikit/UIKitBridge.h"

namespace kt8 {

void drawViewTree(const UIView* view, gfx::Canvas& canvas) {
    if (!view || view->isHidden()) return;
    canvas.save();
    if (view->clipsToBounds()) canvas.clipToRect(toGfx(view->bounds()));
    view->drawContent(canvas);
    const CALayer* layer = view->layer();
    for (const Ref<CALayer>& sublayer : layer->sublayers()) {
        canvas.save();
        canvas.translate(double(sublayer->frame().origin.x), double(sublayer->frame().origin.y));
        sublayer->drawInCanvas(canvas);
        canvas.restore();
    }
    for (const Ref<UIView>& child : view->subviews()) {
        canvas.save();
        canvas.concat(toGfx(child->transformToSuperview()));
        drawViewTree(child.get(), canvas);
        canvas.restore();
    }
    view->drawOverlay(canvas);
    layer->drawBorder(canvas, view->bounds());
    canvas.restore();
}

std::optional<gfx::Bitmap> renderView(const UIView* view, CGFloat scale) {
    if (!view) return std::nullopt;
    const CGRect bounds = view->bounds();
    auto bitmap = gfx::Bitmap::create(std::llround(double(bounds.size.width * scale)), std::llround(double(bounds.size.height * scale)));
    if (!bitmap) return std::nullopt;
    auto canvas = gfx::Canvas::create(*bitmap, double(scale));
    if (!canvas) return std::nullopt;
    canvas->translate(-double(bounds.origin.x), -double(bounds.origin.y));
    drawViewTree(view, *canvas);
    return bitmap;
}

}  // namespace kt8
