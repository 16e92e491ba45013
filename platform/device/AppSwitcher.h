#pragma once
// The device's app switcher: the running apps as cards side by side over the dimmed wallpaper,
// each card the app's last frame shrunk, with its icon and name below and a close badge ("×" in
// a circle) on its top-left corner. The cards shrink so that all of them fit on the screen; when
// even the narrowest cards would not, the last ones given are left out.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/geometry.h"

namespace kt8::device {

struct SwitcherCard {
    std::string name;
    std::optional<gfx::Bitmap> icon;
    // The app's last frame, drawn scaled into the card; a blank card without one.
    std::optional<gfx::Bitmap> snapshot;
};

struct SwitcherHit {
    enum class Kind {
        Open,  // bring the card's app back to the front
        Quit,  // the card's close badge: end the app
        Home,  // anywhere else: leave the switcher for the home screen
    };
    Kind kind = Kind::Home;
    std::size_t index = 0;  // the card's, for Open and Quit

    friend bool operator==(const SwitcherHit&, const SwitcherHit&) = default;
};

class AppSwitcher {
public:
    // `points` is the screen as it is held now; `scale` is pixels per point.
    AppSwitcher(gfx::Size points, double scale);

    // Left to right as given: the device passes the most recently used app first, so the cards
    // left out on a crowded screen are the least recently used.
    void setCards(std::vector<SwitcherCard> cards);

    std::size_t cardCount() const { return cards_.size(); }
    // In points; nothing for an index beyond the cards or a screen too small to show them.
    std::optional<gfx::Rect> cardFrame(std::size_t index) const;
    std::optional<gfx::Rect> iconFrame(std::size_t index) const;
    std::optional<gfx::Rect> labelFrame(std::size_t index) const;
    // The badge's circle is the largest circle inside this square.
    std::optional<gfx::Rect> closeBadgeFrame(std::size_t index) const;

    // A badge is reached slightly beyond its circle and wins over the card it sits on; the card,
    // its icon and its name open the app.
    SwitcherHit hitAt(gfx::Point point) const;

    // The whole screen in device pixels; with no cards it says "No apps running". Nothing when
    // the size or scale make no bitmap.
    std::optional<gfx::Bitmap> draw() const;

private:
    struct Layout {
        double left = 0;  // x of the first card
        double top = 0;   // y of every card
        double cardWidth = 0;
        double cardHeight = 0;
        double pitch = 0;       // from one card's left edge to the next one's
        std::size_t shown = 0;  // the first cards, as many as fit
    };
    std::optional<Layout> layOut() const;

    gfx::Size points_;
    double scale_;
    std::vector<SwitcherCard> cards_;
};

}  // namespace kt8::device
