/*
 * Places the cards, draws them and tells what a touch hits. All of this goes back to `layOut`,
 * which works the geometry out afresh on each call from the screen size and the number of cards,
 * so what is drawn and what is touched agree without a stored layout to keep up to date.
 * `cardFrame` turns the layout into one card's rectangle, and the icon, label and badge frames are
 * measured from that. A card beyond those that fit has no frame, and so is neither drawn nor hit.
 */
#include "platform/device/AppSwitcher.h"

#include <algorithm>
#include <cmath>

#include "platform/device/ScreenParts.h"
#include "platform/graphics/canvas.h"

namespace kt8::device {

namespace {

constexpr double kCardGap = 20;               // between cards and beside the outer ones
constexpr double kVerticalMargin = 24;        // above the cards and below the names
constexpr double kLargestCardFraction = 0.5;  // of the screen, when there is room
constexpr double kNarrowestCard = 48;         // still shows what the app was doing
constexpr double kIconGap = 10;               // between a card and its icon
constexpr double kIconSide = 40;
constexpr double kLabelGap = 4;
constexpr double kLabelHeight = 16;
constexpr double kLabelInset = 2;
constexpr double kBelowCard = kIconGap + kIconSide + kLabelGap + kLabelHeight;
constexpr double kBadgeSide = 26;
// A finger reaches a badge a little outside its circle; still less than the margins and gaps, so
// a badge never claims a neighbouring card or lies off the screen.
constexpr double kBadgeReach = kBadgeSide / 2 + 3;

const char* const kLabelFont = "Sans 12";

bool withinReach(gfx::Point centre, gfx::Point point) {
    return std::hypot(point.x - centre.x, point.y - centre.y) <= kBadgeReach;
}

// The badge is square, so a corner radius of half its width makes a circle. The dark circle, inset
// by 2 points, leaves a white ring around it.
void drawCloseBadge(gfx::Canvas& canvas, const gfx::Rect& badge) {
    canvas.fillRoundedRect(badge, badge.width / 2, {1, 1, 1, 1});
    const gfx::Rect inner{badge.x + 2, badge.y + 2, badge.width - 4, badge.height - 4};
    canvas.fillRoundedRect(inner, inner.width / 2, {0.22, 0.22, 0.24, 1});
    canvas.drawText("×", {"Sans Bold 15", {1, 1, 1, 1}, gfx::TextAlignment::Center}, badge);
}

}  // namespace

AppSwitcher::AppSwitcher(gfx::Size points, double scale) : points_(points), scale_(scale) {}

void AppSwitcher::setCards(std::vector<SwitcherCard> cards) { cards_ = std::move(cards); }

std::optional<AppSwitcher::Layout> AppSwitcher::layOut() const {
    const double width = points_.width;
    const double height = points_.height;
    if (cards_.empty() || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    // Cards keep the screen's shape and shrink until they all fit across and the tallest column
    // of card, icon and name fits down; those that would have to be narrower still are left out,
    // the least recently used first.
    const double fitAtNarrowest = std::floor((width - kCardGap) / (kNarrowestCard + kCardGap));
    if (!(fitAtNarrowest >= 1)) return std::nullopt;
    Layout layout;
    // Capped before the cast, since converting a double too large for size_t is undefined.
    layout.shown = std::min(cards_.size(), static_cast<std::size_t>(std::min(fitAtNarrowest, 1e6)));
    const auto count = static_cast<double>(layout.shown);
    const double fitsAcross = (width - (count + 1) * kCardGap) / count / width;
    const double fitsDown = (height - 2 * kVerticalMargin - kBelowCard) / height;
    const double fraction = std::min({kLargestCardFraction, fitsAcross, fitsDown});
    // The part below the card takes 70 points and the margins 48, so a height of 118 leaves
    // nothing for the card itself.
    if (!(fraction > 0)) return std::nullopt;
    layout.cardWidth = width * fraction;
    layout.cardHeight = height * fraction;
    layout.pitch = layout.cardWidth + kCardGap;
    layout.left = (width - (count * layout.cardWidth + (count - 1) * kCardGap)) / 2;
    layout.top = (height - (layout.cardHeight + kBelowCard)) / 2;
    return layout;
}

std::optional<gfx::Rect> AppSwitcher::cardFrame(std::size_t index) const {
    const std::optional<Layout> layout = layOut();
    if (!layout || index >= layout->shown) return std::nullopt;
    return gfx::Rect{layout->left + static_cast<double>(index) * layout->pitch, layout->top, layout->cardWidth,
                     layout->cardHeight};
}

std::optional<gfx::Rect> AppSwitcher::iconFrame(std::size_t index) const {
    const std::optional<gfx::Rect> card = cardFrame(index);
    if (!card) return std::nullopt;
    // Only the count across respects `kNarrowestCard`; a low screen can shrink cards further. At
    // 320 by 130 points `fitsDown` is 12 / 130, the card is about 29.5 wide, and the icon shrinks
    // with it.
    const double side = std::min(kIconSide, card->width);
    return gfx::Rect{card->x + (card->width - side) / 2, card->y + card->height + kIconGap, side, side};
}

std::optional<gfx::Rect> AppSwitcher::labelFrame(std::size_t index) const {
    const std::optional<gfx::Rect> card = cardFrame(index);
    if (!card) return std::nullopt;
    // The name may run 8 points past the card on either side, which leaves 4 points between
    // neighbouring names. Its y counts the full `kIconSide`, so a shrunken icon does not move it.
    const double width = card->width + kCardGap - 2 * kLabelInset;
    return gfx::Rect{card->x + (card->width - width) / 2, card->y + card->height + kIconGap + kIconSide + kLabelGap,
                     width, kLabelHeight};
}

std::optional<gfx::Rect> AppSwitcher::closeBadgeFrame(std::size_t index) const {
    const std::optional<gfx::Rect> card = cardFrame(index);
    if (!card) return std::nullopt;
    return gfx::Rect{card->x - kBadgeSide / 2, card->y - kBadgeSide / 2, kBadgeSide, kBadgeSide};
}

SwitcherHit AppSwitcher::hitAt(gfx::Point point) const {
    const std::optional<Layout> layout = layOut();
    if (!layout) return {};
    // The badges of all shown cards are tried before any card, because a badge's inner quarter
    // lies over its own card. Each index is below `shown`, so the frames taken here exist.
    for (std::size_t index = 0; index < layout->shown; ++index) {
        const gfx::Rect card = *cardFrame(index);
        if (withinReach({card.x, card.y}, point)) return {SwitcherHit::Kind::Quit, index};
    }
    for (std::size_t index = 0; index < layout->shown; ++index) {
        // The strips between card and icon and between icon and name belong to none of the three,
        // so a touch there counts as Home.
        if (rectContains(*cardFrame(index), point) || rectContains(*iconFrame(index), point) ||
            rectContains(*labelFrame(index), point)) {
            return {SwitcherHit::Kind::Open, index};
        }
    }
    return {};
}

std::optional<gfx::Bitmap> AppSwitcher::draw() const {
    std::optional<gfx::Bitmap> screen = makeScreenBitmap(points_, scale_);
    if (!screen) return std::nullopt;
    std::optional<gfx::Canvas> canvas = gfx::Canvas::create(*screen, scale_);
    if (!canvas) return std::nullopt;
    drawWallpaper(*canvas, points_);
    canvas->fillRect({0, 0, points_.width, points_.height}, {0, 0, 0, 0.55});
    if (cards_.empty()) {
        drawShadowedLabel(*canvas, "No apps running", "Sans 17", {0, points_.height / 2 - 15, points_.width, 30});
        return screen;
    }
    for (std::size_t index = 0; index < cards_.size(); ++index) {
        const std::optional<gfx::Rect> card = cardFrame(index);
        // Cards are left out from the end, so the first one without a frame ends the drawing. On a
        // screen too small for any card, only the dimmed wallpaper remains.
        if (!card) break;
        const SwitcherCard& shown = cards_[index];
        canvas->fillRect({card->x - 1, card->y - 1, card->width + 2, card->height + 2}, {0, 0, 0, 0.35});
        if (shown.snapshot && shown.snapshot->data() != nullptr) {
            canvas->drawBitmap(*shown.snapshot, *card);
        } else {
            canvas->fillRect(*card, {1, 1, 1, 1});
        }
        drawAppIcon(*canvas, shown.icon, shown.name, *iconFrame(index));
        drawShadowedLabel(*canvas, shown.name, kLabelFont, *labelFrame(index));
        // Drawn last, so that the badge lies over the card's corner and not under the snapshot.
        drawCloseBadge(*canvas, *closeBadgeFrame(index));
    }
    return screen;
}

}  // namespace kt8::device
