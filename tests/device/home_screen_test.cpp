/*
 * Checks the home screen's grid of apps, the lookup from a tapped point to an app, and the picture
 * it draws. Tests build a screen from a size in points and a scale, set its apps, and then read
 * back icon and label frames to work out where to tap or probe. The grid tests run over phone and
 * pad sizes in both orientations. The drawing tests also cover sizes and scales that cannot be
 * used, where layout and drawing can fail separately.
 */
#include "platform/device/HomeScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>

#include "platform/device/StatusBar.h"
#include "tests/device/screen_probe.h"

namespace kt8::device {
namespace {

using testing::centreOf;
using testing::inside;
using testing::overlap;
using testing::pixelAt;
using testing::solidBitmap;

// Apps named "App 0", "App 1" and so on, without icons.
std::vector<HomeApp> namedApps(std::size_t count) {
    std::vector<HomeApp> apps;
    for (std::size_t i = 0; i < count; ++i) apps.push_back({"App " + std::to_string(i), std::nullopt});
    return apps;
}

// The icon and the name below it: the part of the screen that answers for one app.
gfx::Rect appArea(const HomeScreen& home, std::size_t index) {
    // Both frames are read unchecked, so the index must be that of an app on the page. The height
    // runs from the icon's top to the label's bottom and so takes in any gap between them.
    const gfx::Rect icon = *home.iconFrame(index);
    const gfx::Rect label = *home.labelFrame(index);
    return {label.x, icon.y, label.width, label.y + label.height - icon.y};
}

// A screen size with the number of icon columns the grid must have on it.
struct Screen {
    const char* name;
    gfx::Size points;
    std::size_t columns;

    friend void PrintTo(const Screen& tested, std::ostream* out) { *out << tested.name; }
};

class HomeGrid : public ::testing::TestWithParam<Screen> {};

TEST_P(HomeGrid, LaysOutAFullPageInsideTheScreenWithoutOverlap) {
    const Screen& screen = GetParam();
    HomeScreen home(screen.points, 2);
    const std::size_t capacity = home.capacity();
    // At least three full rows must fit, even on the phone held sideways. Stopping here also keeps
    // the checks below from running on a nearly empty page.
    ASSERT_GE(capacity, screen.columns * 3);
    // Two apps more than fit, so the indexes tested at the end belong to real apps that are merely
    // off the page.
    home.setApps(namedApps(capacity + 2));

    const gfx::Rect belowStatusBar{0, kStatusBarHeight, screen.points.width, screen.points.height - kStatusBarHeight};
    // Collects the distinct left edges of the icons. The values are compared exactly, so the count
    // matches the columns only if every row puts its icons at the very same x.
    std::set<double> columnEdges;
    for (std::size_t i = 0; i < capacity; ++i) {
        SCOPED_TRACE(i);
        const gfx::Rect icon = *home.iconFrame(i);
        EXPECT_EQ(icon.width, kHomeIconSide);
        EXPECT_EQ(icon.height, kHomeIconSide);
        EXPECT_TRUE(inside(appArea(home, i), belowStatusBar));
        const gfx::Rect label = *home.labelFrame(i);
        EXPECT_GE(label.y, icon.y + icon.height);
        EXPECT_NEAR(centreOf(label).x, centreOf(icon).x, 1e-9);
        // Compares each app with those before it, which covers every pair once.
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(appArea(home, i), appArea(home, j))) << j;
        columnEdges.insert(icon.x);
    }
    EXPECT_EQ(columnEdges.size(), screen.columns);
    // Apps beyond the page are not shown.
    EXPECT_FALSE(home.iconFrame(capacity));
    EXPECT_FALSE(home.labelFrame(capacity + 1));
}

TEST_P(HomeGrid, AppAtHitsEachIconAndNameAndMissesGapsAndStatusBar) {
    const Screen& screen = GetParam();
    HomeScreen home(screen.points, 2);
    const std::size_t count = screen.columns + 2;  // a full first row and two on the second
    home.setApps(namedApps(count));
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // appAt may hold nothing, and an empty result never equals an index, so a miss fails here
        // too.
        EXPECT_EQ(home.appAt(centreOf(*home.iconFrame(i))), i);
        EXPECT_EQ(home.appAt(centreOf(*home.labelFrame(i))), i);
    }
    const gfx::Rect first = *home.iconFrame(0);
    const gfx::Rect second = *home.iconFrame(1);
    // Index columns is the first app of the second row, directly below app 0.
    const gfx::Rect below = *home.iconFrame(screen.columns);
    const double iconMiddle = first.y + first.height / 2;
    const double besideFirst = (first.x + first.width + second.x) / 2;
    const double betweenRows = (home.labelFrame(0)->y + home.labelFrame(0)->height + below.y) / 2;
    // For the empty slot, the distance between two neighbouring icons is added to the last app's
    // centre. With 4 columns there are 6 apps, so app 5 is second in its row and the point falls
    // in the third slot.
    const gfx::Point misses[] = {
        {besideFirst, iconMiddle},                        // between two icons of a row
        {centreOf(first).x, betweenRows},                 // between a name and the icon below it
        {screen.points.width / 2, kStatusBarHeight / 2},  // the status bar
        {centreOf(first).x, first.y - 1},                 // just above the first row
        {centreOf(*home.iconFrame(screen.columns + 1)).x + (second.x - first.x), below.y + 1},  // the empty slot next
        {screen.points.width - 1, screen.points.height - 1},
        {std::numeric_limits<double>::quiet_NaN(), iconMiddle},
    };
    for (const gfx::Point& point : misses) {
        EXPECT_FALSE(home.appAt(point)) << point.x << "," << point.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, HomeGrid,
                         ::testing::Values(Screen{"PhonePortrait", {320, 568}, 4},
                                           Screen{"PhoneLandscape", {568, 320}, 7},
                                           Screen{"PadPortrait", {768, 1024}, 6},
                                           Screen{"PadLandscape", {1024, 768}, 8}),
                         [](const ::testing::TestParamInfo<Screen>& tested) { return tested.param.name; });

TEST(HomeScreenDrawing, ShowsEachIconAtItsFrameOverTheWallpaper) {
    const double scale = 2;
    // The scale stays at 2 while the size is turned, so the same checks cover both orientations.
    for (const gfx::Size points : {gfx::Size{320, 568}, gfx::Size{568, 320}}) {
        SCOPED_TRACE(points.width);
        HomeScreen home(points, scale);
        const gfx::RGBA8 colours[] = {{220, 30, 40, 255}, {20, 200, 60, 255}, {30, 60, 230, 255}};
        std::vector<HomeApp> apps;
        for (const gfx::RGBA8& colour : colours) apps.push_back({"Solid", solidBitmap(colour)});
        // The fourth app, index 3, has no icon; the checks after the loop look at what is drawn in
        // its place.
        apps.push_back({"notes", std::nullopt});
        home.setApps(std::move(apps));

        const std::optional<gfx::Bitmap> screen = home.draw();
        ASSERT_TRUE(screen);
        // 320 points at scale 2 must give exactly 640 pixels.
        EXPECT_EQ(screen->width(), std::lround(points.width * scale));
        EXPECT_EQ(screen->height(), std::lround(points.height * scale));
        for (std::size_t i = 0; i < std::size(colours); ++i) {
            SCOPED_TRACE(i);
            const gfx::Rect icon = *home.iconFrame(i);
            // The centre and two opposite corners, one point in: the icon fills its frame and is
            // drawn square, with its colours unchanged.
            const gfx::Point probes[] = {
                centreOf(icon), {icon.x + 1, icon.y + 1}, {icon.x + icon.width - 1, icon.y + icon.height - 1}};
            for (const gfx::Point& probe : probes) EXPECT_EQ(pixelAt(*screen, scale, probe), colours[i]);
            // Outside the icon the wallpaper shows, not the icon's colour.
            EXPECT_NE(pixelAt(*screen, scale, {icon.x - 2, icon.y + icon.height / 2}), colours[i]);
            EXPECT_TRUE(testing::hasWhiteInk(*screen, scale, *home.labelFrame(i)));
        }
        // The app without an icon gets an opaque square of its own, with its initial in white.
        const gfx::Rect plain = *home.iconFrame(3);
        // Three points below the top edge should be clear of the initial. The wallpaper is probed
        // at the same height, so a change of shade from top to bottom cannot account for the
        // difference.
        const gfx::RGBA8 squareEdge = pixelAt(*screen, scale, {plain.x + plain.width / 2, plain.y + 3});
        const gfx::RGBA8 wallpaperBeside = pixelAt(*screen, scale, {plain.x - 2, plain.y + 3});
        EXPECT_EQ(squareEdge.a, 255);
        EXPECT_NE(squareEdge, wallpaperBeside);
        EXPECT_TRUE(testing::hasWhiteInk(*screen, scale, plain));
    }
}

TEST(HomeScreenDrawing, UnusableScreensDrawNothingAndHoldNoApps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    struct Case {
        gfx::Size points;
        double scale;
        bool hasGrid;  // the size alone is usable; only the bitmap cannot be had
    };
    // A size that is NaN, negative or zero leaves no grid at all. A bad scale, or a size too huge
    // for a bitmap, still has frames but cannot be drawn.
    const Case cases[] = {{{nan, 568}, 2, false},  {{320, nan}, 2, false},  {{-320, 568}, 2, false},
                          {{0, 0}, 2, false},      {{320, 568}, 0, true},   {{320, 568}, nan, true},
                          {{huge, huge}, 2, true}, {{320, 568}, huge, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points.width) + "x" + std::to_string(c.points.height) + "@" +
                     std::to_string(c.scale));
        HomeScreen home(c.points, c.scale);
        home.setApps(namedApps(3));
        EXPECT_FALSE(home.draw());
        // Layout depends on the size alone, so a scale of 0 or NaN must not take the frames away.
        EXPECT_EQ(home.iconFrame(0).has_value(), c.hasGrid);
        if (!c.hasGrid) {
            EXPECT_EQ(home.capacity(), 0u);
            // With no grid a tap finds no app, even though three were set.
            EXPECT_FALSE(home.appAt({10, 40}));
        }
    }
}

TEST(HomeScreenDrawing, AScreenTooSmallForAnIconStillDrawsItsWallpaper) {
    // Too small for even one icon, yet a valid size, so unlike the cases above it must still draw.
    HomeScreen home({60, 60}, 2);
    home.setApps(namedApps(1));
    EXPECT_EQ(home.capacity(), 0u);
    EXPECT_FALSE(home.iconFrame(0));
    const std::optional<gfx::Bitmap> screen = home.draw();
    ASSERT_TRUE(screen);
    // The bitmap is 120 x 120 pixels; this one is the point (30, 50), in the lower part of the
    // screen, where the wallpaper must be opaque.
    EXPECT_EQ(screen->pixel(60, 100).a, 255);
}

}  // namespace
}  // namespace kt8::device
