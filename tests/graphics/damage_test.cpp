/*
 * Checks how Damage gathers changed areas of a 100 by 50 bitmap into a short list of whole-pixel
 * rectangles. Each table row feeds fractional rectangles to add in order and compares the
 * resulting list, order included; a separate test covers area and addAll.
 */
#include "platform/graphics/damage.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using kt8::gfx::Damage;
using kt8::gfx::PixelRect;
using kt8::gfx::Rect;

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct DamageCase {
    const char* name;
    std::vector<Rect> added;
    std::vector<PixelRect> expected;
};

class DamageOf : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageOf, KeepsWholePixelsInsideTheBoundsAndMergesWhatTouches) {
    Damage damage(100, 50);
    for (const Rect& r : GetParam().added) damage.add(r);
    const std::vector<PixelRect> rects(damage.rects().begin(), damage.rects().end());
    EXPECT_EQ(rects, GetParam().expected);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Rectangles are x, y, width, height. In FractionsWidenOutwards, x runs from 1.5 to 4.5 and widens
// to 1 to 5, width 4; y runs from 2.25 to 3.75 and widens to 2 to 4, height 2. In the last case
// seven separate squares exceed what is kept apart and collapse into their common box, 62 by 42.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamageOf,
    ::testing::Values(
        DamageCase{"Nothing", {}, {}}, DamageCase{"FractionsWidenOutwards", {{1.5, 2.25, 3, 1.5}}, {{1, 2, 4, 2}}},
        DamageCase{"ClippedToTheBounds", {{-10, -10, 30, 20}, {90, 45, 50, 50}}, {{0, 0, 20, 10}, {90, 45, 10, 5}}},
        DamageCase{"OutsideOrEmptyOrNotFinite",
                   {{200, 0, 10, 10}, {5, 5, 0, 10}, {5, 5, -3, 3}, {kNaN, 0, 5, 5}, {0, 0, kInf, 5}},
                   {}},
        DamageCase{"OverlappingMerge", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        DamageCase{"TouchingMerge", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}},
        DamageCase{"ApartStayApart", {{0, 0, 10, 10}, {50, 30, 10, 10}}, {{0, 0, 10, 10}, {50, 30, 10, 10}}},
        // The third joins the first two into one box, which then touches nothing else.
        DamageCase{"AMergeThatBridgesTwoMergesAll", {{0, 0, 10, 10}, {20, 0, 10, 10}, {5, 0, 20, 5}}, {{0, 0, 30, 10}}},
        DamageCase{
            "PastAHandfulOneBox",
            {{0, 0, 2, 2}, {10, 0, 2, 2}, {20, 0, 2, 2}, {30, 0, 2, 2}, {40, 0, 2, 2}, {50, 0, 2, 2}, {60, 40, 2, 2}},
            {{0, 0, 62, 42}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Damage, AllIsTheWholeBitmapAndItsAreaCountsEachPixelOnce) {
    Damage damage(100, 50);
    damage.add({0, 0, 10, 10});
    damage.add({50, 20, 10, 10});
    EXPECT_EQ(damage.area(), 200u);
    damage.addAll();
    // The whole-bitmap rectangle absorbs the two already held; keeping them as well would make the
    // area 5200.
    ASSERT_EQ(damage.rects().size(), 1u);
    EXPECT_EQ(damage.rects()[0], (PixelRect{0, 0, 100, 50}));
    EXPECT_EQ(damage.area(), 5000u);
}

}  // namespace
