#pragma once
// The platform's side of layers: the view that owns one and the renderer that paints it.
#include "platform/uikit/CALayer.h"

struct CALayerPrivate {
    // Set by the view that owns the layer.
    static void setOwningView(CALayer* layer, const UIView* view) {
        layer->view_ = view;
        layer->hostSublayers(view);
    }
    static void drawInCanvas(const CALayer* layer, kt8::gfx::Canvas& canvas) { layer->drawInCanvas(canvas); }
    // The border, drawn above everything the layer holds.
    static void drawBorder(const CALayer* layer, kt8::gfx::Canvas& canvas, CGRect bounds) {
        layer->drawBorder(canvas, bounds);
    }
};
