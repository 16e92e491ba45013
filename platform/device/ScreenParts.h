#pragma once
// What the device's own screens (home screen, app switcher) share: the screen bitmap they draw
// into, the wallpaper, an app's icon, a shadowed label and hit testing. Everything is in points,
// top-left origin, as on a canvas; only the bitmap is in device pixels.
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/geometry.h"

namespace kt8::device {

// Transparent pixels for a screen of `points` at `scale` pixels per point; nothing when the
// size or the scale is not a usable positive number or makes a bitmap too large to have.
std::optional<gfx::Bitmap> makeScreenBitmap(gfx::Size points, double scale);

// The calm gradient behind the home screen and the app switcher.
void drawWallpaper(gfx::Canvas& canvas, gfx::Size points);

// The app's icon scaled into `frame`; without one, a plain rounded square with the name's
// first letter, so an app that ships no artwork is still told apart.
void drawAppIcon(gfx::Canvas& canvas, const std::optional<gfx::Bitmap>& icon, std::string_view name,
                 const gfx::Rect& frame);

// One line of white text, centred in `frame`, over a soft dark shadow that keeps it readable
// on any wallpaper or picture.
void drawShadowedLabel(gfx::Canvas& canvas, std::string_view text, const std::string& font, const gfx::Rect& frame);

// Edges on the left and top belong to the rectangle, those on the right and bottom do not, so
// rectangles that touch never both claim a point.
bool rectContains(const gfx::Rect& rect, gfx::Point point);

}  // namespace kt8::device
