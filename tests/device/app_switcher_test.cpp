/*
 * Checks where the app switcher places its cards, what a tap on each spot means and what gets
 * painted, all without a display. Tests build a switcher for a screen size in points and a scale,
 * hand it cards, and then ask it for its frames. Tap points and pixel probes are mostly worked out
 * from those frames, so the checks follow the layout instead of fixing positions. Frames and taps
 * are in points; the scale matters once the drawn bitmap is probed.
 */
#include "platform/device/AppSwitcher.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "tests/device/screen_probe.h"

namespace kt8::device {
namespace {

using Kind = SwitcherHit::Kind;
using testing::centreOf;
using testing::inside;
using testing::overlap;
using testing::pixelAt;
using testing::solidBitmap;

// Cards named "App 0", "App 1" and so on, with both optional parts left empty; a test fills in
// what it needs. A count of 0 gives an empty list.
std::vector<SwitcherCard> cards(std::size_t count) {
    std::vector<SwitcherCard> made;
    for (std::size_t i = 0; i < count; ++i) made.push_back({"App " + std::to_string(i), std::nullopt, std::nullopt});
    return made;
}

// A screen size and a number of cards that must all fit on it, since the tests read the frame of
// every card without checking that there is one.
struct Case {
    const char* name;
    gfx::Size points;
    std::size_t cards;

    // GoogleTest finds this by name lookup and prints the case's name in place of its raw bytes.
    friend void PrintTo(const Case& tested, std::ostream* out) { *out << tested.name; }
};

class SwitcherHits : public ::testing::TestWithParam<Case> {};

TEST_P(SwitcherHits, CardsAreInsideTheScreenInOrderWithoutOverlap) {
    const Case& c = GetParam();
    AppSwitcher switcher(c.points, 2);
    switcher.setCards(cards(c.cards));
    const gfx::Rect screen{0, 0, c.points.width, c.points.height};
    for (std::size_t i = 0; i < c.cards; ++i) {
        SCOPED_TRACE(i);
        const gfx::Rect card = *switcher.cardFrame(i);
        // A card has the proportions of the screen, so a picture of the whole screen fits it
        // without being stretched.
        EXPECT_NEAR(card.width / card.height, c.points.width / c.points.height, 1e-9);
        EXPECT_TRUE(inside(card, screen));
        // The badge reaches out past the card's corner, so a card inside the screen does not prove
        // that its badge is.
        EXPECT_TRUE(inside(*switcher.closeBadgeFrame(i), screen));
        EXPECT_TRUE(inside(*switcher.labelFrame(i), screen));
        EXPECT_GE(switcher.iconFrame(i)->y, card.y + card.height);
        if (i > 0) {
            const gfx::Rect before = *switcher.cardFrame(i - 1);
            EXPECT_LT(before.x, card.x);
            EXPECT_FALSE(overlap(before, card));
            EXPECT_FALSE(overlap(*switcher.labelFrame(i - 1), *switcher.labelFrame(i)));
        }
    }
    // One past the last card gives no frame; the crowded screen test relies on this to end its
    // loop.
    EXPECT_FALSE(switcher.cardFrame(c.cards));
}

TEST_P(SwitcherHits, CardsOpenBadgesQuitAndEverywhereElseGoesHome) {
    const Case& c = GetParam();
    AppSwitcher switcher(c.points, 2);
    switcher.setCards(cards(c.cards));
    for (std::size_t i = 0; i < c.cards; ++i) {
        SCOPED_TRACE(i);
        const gfx::Rect card = *switcher.cardFrame(i);
        EXPECT_EQ(switcher.hitAt(centreOf(card)), (SwitcherHit{Kind::Open, i}));
        EXPECT_EQ(switcher.hitAt({card.x + card.width - 2, card.y + card.height - 2}), (SwitcherHit{Kind::Open, i}));
        // The icon and the label lie below the card, yet a tap on them opens the app just as the
        // card does.
        EXPECT_EQ(switcher.hitAt(centreOf(*switcher.iconFrame(i))), (SwitcherHit{Kind::Open, i}));
        EXPECT_EQ(switcher.hitAt(centreOf(*switcher.labelFrame(i))), (SwitcherHit{Kind::Open, i}));
        // The badge sits on the card's corner and wins over the card beneath it.
        EXPECT_EQ(switcher.hitAt(centreOf(*switcher.closeBadgeFrame(i))), (SwitcherHit{Kind::Quit, i}));
        // This point is inside the card as well as the badge, so the badge has to be tried first.
        // The next point, as far outside the corner, belongs to the badge alone.
        EXPECT_EQ(switcher.hitAt({card.x + 6, card.y + 6}), (SwitcherHit{Kind::Quit, i}));
        EXPECT_EQ(switcher.hitAt({card.x - 6, card.y - 6}), (SwitcherHit{Kind::Quit, i}));
        // Along the card's top edge, well away from the badge, the card opens.
        EXPECT_EQ(switcher.hitAt({card.x + card.width - 2, card.y + 1}), (SwitcherHit{Kind::Open, i}));
        // Just above the middle of the card's top edge is no target: the badge's reach does not
        // run along the edge.
        EXPECT_EQ(switcher.hitAt({card.x + card.width / 2, card.y - 4}).kind, Kind::Home);
        const gfx::Rect label = *switcher.labelFrame(i);
        EXPECT_EQ(switcher.hitAt({centreOf(label).x, label.y + label.height + 2}).kind, Kind::Home);
        // The last card has no neighbour to its right, so there is no next frame to read.
        if (i + 1 < c.cards) {
            const double gapMiddle = (card.x + card.width + switcher.cardFrame(i + 1)->x) / 2;
            EXPECT_EQ(switcher.hitAt({gapMiddle, card.y + card.height / 2}).kind, Kind::Home);
        }
    }
    // Two screen corners and a NaN. Every ordered comparison with NaN is false, so a hit test that
    // only rules points out could take it for a hit.
    const gfx::Point elsewhere[] = {{1, 1},
                                    {c.points.width - 1, c.points.height - 1},
                                    {std::numeric_limits<double>::quiet_NaN(), c.points.height / 2}};
    for (const gfx::Point& point : elsewhere) EXPECT_EQ(switcher.hitAt(point).kind, Kind::Home);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Devices, SwitcherHits,
                         ::testing::Values(Case{"PhoneOneCard", {320, 568}, 1}, Case{"PhoneThreeCards", {320, 568}, 3},
                                           Case{"PhoneLandscapeThreeCards", {568, 320}, 3},
                                           Case{"PadThreeCards", {768, 1024}, 3}),
                         [](const ::testing::TestParamInfo<Case>& tested) { return tested.param.name; });

TEST(AppSwitcher, WithNoCardsEveryTapGoesHomeAndItSaysSo) {
    const double scale = 2;
    AppSwitcher switcher({320, 568}, scale);
    // The middle of the screen, tapped without setCards ever being called.
    EXPECT_EQ(switcher.hitAt({160, 284}).kind, Kind::Home);
    EXPECT_FALSE(switcher.cardFrame(0));
    const std::optional<gfx::Bitmap> screen = switcher.draw();
    ASSERT_TRUE(screen);
    // The message is looked for in a band around the middle of the screen, at y = 284. The next
    // check finds no white in the top 200 points, so the wallpaper itself does not pass for text.
    EXPECT_TRUE(testing::hasWhiteInk(*screen, scale, {40, 270, 240, 28}));
    EXPECT_FALSE(testing::hasWhiteInk(*screen, scale, {0, 0, 320, 200}));
}

TEST(AppSwitcher, DrawsEachSnapshotInItsCardWithABadgeOnTheCorner) {
    const double scale = 2;
    AppSwitcher switcher({320, 568}, scale);
    const gfx::RGBA8 first{200, 40, 40, 255};
    const gfx::RGBA8 third{40, 40, 200, 255};
    // Only the first and last cards get a snapshot, in different colours, so swapped or shifted
    // pictures would show up.
    std::vector<SwitcherCard> shown = cards(3);
    shown[0].snapshot = solidBitmap(first, 32);
    shown[2].snapshot = solidBitmap(third, 32);
    switcher.setCards(std::move(shown));
    const std::optional<gfx::Bitmap> screen = switcher.draw();
    ASSERT_TRUE(screen);

    const gfx::Rect card0 = *switcher.cardFrame(0);
    EXPECT_EQ(pixelAt(*screen, scale, centreOf(card0)), first);
    // One point in from the far corner still has the exact colour, so the snapshot fills its card
    // to the edges.
    EXPECT_EQ(pixelAt(*screen, scale, {card0.x + card0.width - 1, card0.y + card0.height - 1}), first);
    EXPECT_EQ(pixelAt(*screen, scale, centreOf(*switcher.cardFrame(2))), third);
    // A card without a snapshot is blank.
    EXPECT_EQ(pixelAt(*screen, scale, centreOf(*switcher.cardFrame(1))), (gfx::RGBA8{255, 255, 255, 255}));
    // The background is the wallpaper dimmed: dark, but opaque.
    const gfx::RGBA8 background = pixelAt(*screen, scale, {2, 2});
    EXPECT_EQ(background.a, 255);
    // The three channels must average below 128.
    EXPECT_LT(background.r + background.g + background.b, 3 * 128);

    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The badge: a dark disc in a white ring, its "×" white, over the card's corner.
        const gfx::Rect badge = *switcher.closeBadgeFrame(i);
        const gfx::Point centre = centreOf(badge);
        // Four points in from the badge's left edge is past the white ring but still short of the
        // "×" in the middle.
        const gfx::RGBA8 disc = pixelAt(*screen, scale, {centre.x - badge.width / 2 + 4, centre.y});
        EXPECT_LT(disc.r, 90);
        EXPECT_EQ(disc.a, 255);
        const gfx::RGBA8 ring = pixelAt(*screen, scale, {centre.x, badge.y + 1});
        EXPECT_GT(ring.r, 200);
        EXPECT_TRUE(testing::hasWhiteInk(*screen, scale, {centre.x - 3, centre.y - 3, 6, 6}));
        EXPECT_TRUE(testing::hasWhiteInk(*screen, scale, *switcher.iconFrame(i)));
        EXPECT_TRUE(testing::hasWhiteInk(*screen, scale, *switcher.labelFrame(i)));
    }
}

TEST(AppSwitcher, OnACrowdedScreenTheMostRecentCardsAreShownAtALegibleSize) {
    const gfx::Size points{320, 568};
    AppSwitcher switcher(points, 2);
    switcher.setCards(cards(40));
    std::size_t shown = 0;
    // Counts the cards shown by walking up to the first index without a frame, which takes the
    // shown ones to be numbered from 0 without holes.
    while (switcher.cardFrame(shown)) {
        EXPECT_GE(switcher.cardFrame(shown)->width, 48);
        EXPECT_TRUE(inside(*switcher.closeBadgeFrame(shown), {0, 0, points.width, points.height}));
        EXPECT_EQ(switcher.hitAt(centreOf(*switcher.cardFrame(shown))), (SwitcherHit{Kind::Open, shown}));
        ++shown;
    }
    // Cards that do not fit are left out instead of being shrunk: 40 side by side on 320 points
    // would be at most 8 points wide, far below the 48 asked for above.
    EXPECT_GE(shown, 3u);
    EXPECT_LT(shown, 40u);
    EXPECT_TRUE(switcher.draw());
}

TEST(AppSwitcher, AScreenTooSmallForACardShowsNoneAndTapsGoHome) {
    AppSwitcher switcher({60, 100}, 2);
    switcher.setCards(cards(1));
    EXPECT_FALSE(switcher.cardFrame(0));
    EXPECT_EQ(switcher.hitAt({30, 50}).kind, Kind::Home);
    // Having no room for a card is not a failure to draw; there is still a picture.
    EXPECT_TRUE(switcher.draw());
}

}  // namespace
}  // namespace kt8::device
