#pragma once
// The platform's side of views: the controller link that the responder chain follows, and what
// the renderer draws a view with.
#include "platform/uikit/UIView.h"

struct UIViewPrivate {
    // Set by the controller whose view this becomes; the controller owns its view.
    static void setViewController(UIView* view, UIResponder* controller) { view->viewController_ = controller; }
    // Maps the view's bounds coordinates into its superview's coordinates.
    static CGAffineTransform transformToSuperview(const UIView* view) { return view->transformToSuperview(); }
    static void drawContent(const UIView* view, kt8::gfx::Canvas& canvas) { view->drawContent(canvas); }
    static void drawOverlay(const UIView* view, kt8::gfx::Canvas& canvas) { view->drawOverlay(canvas); }
};
