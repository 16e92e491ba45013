/*
 * Works out the icon grid once, at construction, and answers later questions from it. iconFrame()
 * places an index, labelFrame() derives from that, and appAt() and draw() both walk the apps
 * through these two, so what is drawn and what can be hit agree. An index at or beyond capacity()
 * has no frame, and both loops stop at the first such app.
 */
#include "platform/device/HomeScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/device/ScreenParts.h"
#include "platform/device/StatusBar.h"
#include "platform/graphics/canvas.h"

namespace kt8::device {

namespace {

constexpr double kLabelGap = 4;  // between an icon and its name
constexpr double kLabelHeight = 16;
constexpr double kLabelInset = 2;  // keeps neighbouring names from touching
// No device is this many icons wide or tall; the cap keeps an absurd size from overflowing a count.
constexpr double kMostIconsAcross = 100;

// A screen whose shorter side is this long is a pad's: it spaces its icons more widely.
constexpr double kPadShortSide = 600;

struct Spacing {
    double minimumColumnPitch;
    double rowPitch;
    double topInset;  // below the status bar
    double bottomInset;
    const char* labelFont;
};

constexpr Spacing kPhoneSpacing{80, 88, 16, 8, "Sans 11"};
constexpr Spacing kPadSpacing{128, 112, 40, 24, "Sans 12"};

std::size_t countThatFits(double room) {
    // A negative or NaN room fails the comparison and gives 0; the cap is applied before the cast,
    // while the value is still a double.
    return room >= 0 ? static_cast<std::size_t>(std::min(std::floor(room), kMostIconsAcross)) : 0;
}

}  // namespace

HomeScreen::HomeScreen(gfx::Size points, double scale) : points_(points), scale_(scale), grid_(layOut(points)) {}

HomeScreen::Grid HomeScreen::layOut(gfx::Size points) {
    Grid grid;
    // The default grid has no columns and no rows, so capacity() is 0 and no app gets a frame.
    if (!std::isfinite(points.width) || !std::isfinite(points.height)) return grid;
    const Spacing& spacing = std::min(points.width, points.height) >= kPadShortSide ? kPadSpacing : kPhoneSpacing;
    grid.labelFont = spacing.labelFont;
    // A phone 390 points wide gets floor(390 / 80) = 4 columns; the spare 390 - 240 = 150 points
    // make five gaps of 30, so icons start at x = 30, 120, 210 and 300.
    grid.columns = countThatFits(points.width / spacing.minimumColumnPitch);
    // The spare width is shared equally by the gaps between icons and the two margins.
    const double gap =
        (points.width - static_cast<double>(grid.columns) * kHomeIconSide) / static_cast<double>(grid.columns + 1);
    grid.left = gap;
    grid.columnPitch = kHomeIconSide + gap;
    grid.top = kStatusBarHeight + spacing.topInset;
    grid.rowPitch = spacing.rowPitch;
    const double cellHeight = kHomeIconSide + kLabelGap + kLabelHeight;
    const double roomBelowFirstRow = points.height - spacing.bottomInset - grid.top - cellHeight;
    // The first row needs only its own cell and each further one a whole rowPitch, hence the + 1:
    // with 200 points left on a phone, floor(200 / 88) + 1 = 3 rows.
    grid.rows = roomBelowFirstRow >= 0 ? countThatFits(roomBelowFirstRow / grid.rowPitch) + 1 : 0;
    if (grid.columns == 0) grid.rows = 0;
    return grid;
}

void HomeScreen::setApps(std::vector<HomeApp> apps) { apps_ = std::move(apps); }

std::optional<gfx::Rect> HomeScreen::iconFrame(std::size_t index) const {
    // This also guards the divisions below, since capacity() is 0 when there are no columns.
    if (index >= apps_.size() || index >= capacity()) return std::nullopt;
    const auto column = static_cast<double>(index % grid_.columns);
    const auto row = static_cast<double>(index / grid_.columns);
    return gfx::Rect{grid_.left + column * grid_.columnPitch, grid_.top + row * grid_.rowPitch, kHomeIconSide,
                     kHomeIconSide};
}

std::optional<gfx::Rect> HomeScreen::labelFrame(std::size_t index) const {
    const std::optional<gfx::Rect> icon = iconFrame(index);
    if (!icon) return std::nullopt;
    // The name may be wider than its icon: a pitch of 90 gives 86 points, starting 13 to the left
    // of the icon.
    const double width = grid_.columnPitch - 2 * kLabelInset;
    return gfx::Rect{icon->x + (icon->width - width) / 2, icon->y + icon->height + kLabelGap, width, kLabelHeight};
}

std::optional<std::size_t> HomeScreen::appAt(gfx::Point point) const {
    for (std::size_t index = 0; index < apps_.size(); ++index) {
        const std::optional<gfx::Rect> icon = iconFrame(index);
        const std::optional<gfx::Rect> label = labelFrame(index);
        // Icon and label are missing together, so this one test covers both dereferences below.
        if (!icon) break;
        if (rectContains(*icon, point) || rectContains(*label, point)) return index;
    }
    return std::nullopt;
}

std::optional<gfx::Bitmap> HomeScreen::draw() const {
    std::optional<gfx::Bitmap> screen = makeScreenBitmap(points_, scale_);
    if (!screen) return std::nullopt;
    std::optional<gfx::Canvas> canvas = gfx::Canvas::create(*screen, scale_);
    if (!canvas) return std::nullopt;
    drawWallpaper(*canvas, points_);
    for (std::size_t index = 0; index < apps_.size(); ++index) {
        const std::optional<gfx::Rect> icon = iconFrame(index);
        if (!icon) break;
        drawAppIcon(*canvas, apps_[index].icon, apps_[index].name, *icon);
        drawShadowedLabel(*canvas, apps_[index].name, grid_.labelFont, *labelFrame(index));
    }
    return screen;
}

}  // namespace kt8::device
