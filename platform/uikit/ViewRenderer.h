#pragma once
// Draws a view and everything above it into pixels at a device scale.
#include <optional>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/damage.h"
#include "platform/uikit/UIView.h"

namespace kt8 {

// A bitmap of the view's bounds at `scale` pixels per point; nothing for an empty view.
std::optional<gfx::Bitmap> renderView(const UIView* view, CGFloat scale);

// Draws the view over `target`, clearing it first; `target` is made anew only when it is missing
// or of another size. False for an empty view or a bitmap that cannot be had.
bool renderViewInto(const UIView* view, CGFloat scale, std::optional<gfx::Bitmap>& target);

// Draws again only the parts of `target` that `damage` names (in pixels): each is cleared and the
// view drawn over it, clipped to it. `target` must be the size of the view's bounds at `scale`.
bool renderViewDamage(const UIView* view, CGFloat scale, gfx::Bitmap& target, const gfx::Damage& damage);

void drawViewTree(const UIView* view, gfx::Canvas& canvas);

}  // namespace kt8
