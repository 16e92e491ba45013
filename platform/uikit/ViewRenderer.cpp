#include "platform/uikit/ViewRenderer.h"

#include <cmath>
#include <cstring>

#include "platform/graphics/canvas.h"
#include "platform/uikit/CALayer+Private.h"
#include "platform/uikit/UIKitBridge.h"
#include "platform/uikit/UIView+Private.h"

namespace kt8 {

void drawViewTree(const UIView* view, gfx::Canvas& canvas) {
    if (!view || view->isHidden()) return;
    canvas.save();
    if (view->clipsToBounds()) canvas.clipToRect(toGfx(view->bounds()));
    UIViewPrivate::drawContent(view, canvas);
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
    UIViewPrivate::drawOverlay(view, canvas);
    CALayerPrivate::drawBorder(layer, canvas, view->bounds());
    canvas.restore();
}

bool renderViewInto(const UIView* view, CGFloat scale, std::optional<gfx::Bitmap>& target) {
    if (!view) return false;
    const CGRect bounds = view->bounds();
    const auto width = std::llround(double(bounds.size.width * scale)),
               height = std::llround(double(bounds.size.height * scale));
    if (target && target->width() == width && target->height() == height) {
        std::memset(target->data(), 0,
                    static_cast<std::size_t>(target->stride()) * static_cast<std::size_t>(target->height()));
    } else {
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
