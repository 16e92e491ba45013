#pragma once
// The device's home screen: one page of app icons in a grid over the wallpaper, each with its
// name below, leaving room for the device's status bar, which is drawn over it. Laid out as the platform's springboard
// lays out its icons: 60-point icons spread evenly across the width, four to a row on a phone held upright, more when
// it is turned and on the pad. Apps beyond one page are not shown.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/geometry.h"

namespace kt8::device {

inline constexpr double kHomeIconSide = 60;  // points

struct HomeApp {
    std::string name;
    // Any size; drawn scaled into the icon's square. Without one the app gets a plain square
    // with its initial.
    std::optional<gfx::Bitmap> icon;
};

class HomeScreen {
public:
    // `points` is the screen as it is held now (its width tells portrait from landscape);
    // `scale` is pixels per point.
    HomeScreen(gfx::Size points, double scale);

    // In the order they are shown: left to right, then row by row.
    void setApps(std::vector<HomeApp> apps);

    std::size_t appCount() const { return apps_.size(); }
    // How many icons one page holds.
    std::size_t capacity() const { return grid_.columns * grid_.rows; }
    // The icon's square and the name's line below it, in points; nothing for an app that is not
    // shown.
    std::optional<gfx::Rect> iconFrame(std::size_t index) const;
    std::optional<gfx::Rect> labelFrame(std::size_t index) const;
    // The app whose icon or name is under the point. The gaps between icons and the status bar
    // belong to no app.
    std::optional<std::size_t> appAt(gfx::Point point) const;

    // The whole screen in device pixels; nothing when the size or scale make no bitmap.
    std::optional<gfx::Bitmap> draw() const;

private:
    struct Grid {
        std::size_t columns = 0;
        std::size_t rows = 0;
        double left = 0;         // x of the first column's icons
        double top = 0;          // y of the first row's icons
        double columnPitch = 0;  // from one icon's left edge to the next one's
        double rowPitch = 0;
        std::string labelFont;
    };
    static Grid layOut(gfx::Size points);

    gfx::Size points_;
    double scale_;
    Grid grid_;
    std::vector<HomeApp> apps_;
};

}  // namespace kt8::device
