/*
 * Checks how much of each pixel in a row a four-cornered shape covers, first on a box whose areas
 * can be worked out by hand and then on turned rectangles. A RowCoverage is built from the corners
 * and one row number, and gives a range of touched pixels with a range of wholly covered ones
 * inside it. The areas over all rows must add up to the area of the shape.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/pixel_coverage.h"

namespace kt8::gfx {
namespace {

// The corners go round the rectangle in order, each turned about the centre, so neighbours in the
// array share an edge.
std::array<Point, 4> turnedRectangle(double width, double height, double radians, Point centre) {
    const double c = std::cos(radians), s = std::sin(radians);
    std::array<Point, 4> corners;
    const double xs[] = {-width / 2, width / 2, width / 2, -width / 2};
    const double ys[] = {-height / 2, -height / 2, height / 2, height / 2};
    for (int i = 0; i < 4; ++i) corners[i] = {centre.x + c * xs[i] - s * ys[i], centre.y + s * xs[i] + c * ys[i]};
    return corners;
}

TEST(RowCoverage, PixelsGetTheAreaOfTheShapeInsideThem) {
    // From (0.5, 0.25) to (2.5, 1.75).
    const std::array<Point, 4> box{Point{0.5, 0.25}, Point{2.5, 0.25}, Point{2.5, 1.75}, Point{0.5, 1.75}};
    const RowCoverage top(box, 0);
    EXPECT_EQ(top.first(), 0);
    EXPECT_EQ(top.end(), 3);
    EXPECT_GE(top.fullFirst(), top.fullEnd()) << "no pixel of the first row is wholly inside";
    // Row 0 holds the box from y 0.25 to 1, a height of 0.75. Pixel 0 is covered from x 0.5,
    // giving 0.5 * 0.75 = 0.375.
    EXPECT_DOUBLE_EQ(top.area(0), 0.375);
    EXPECT_DOUBLE_EQ(top.area(1), 0.75);
    EXPECT_DOUBLE_EQ(top.area(2), 0.375);
    EXPECT_EQ(top.area(3), 0);
    EXPECT_TRUE(RowCoverage(box, 2).empty());
    EXPECT_TRUE(RowCoverage(box, -1).empty());
}

TEST(RowCoverage, WholePixelsAreTheOnesInsideAndAllAreasAddUpToTheShape) {
    struct Case {
        const char* name;
        std::array<Point, 4> corners;
        double area;
    };
    const Case cases[] = {
        {"whole-pixel square", {Point{2, 1}, Point{6, 1}, Point{6, 5}, Point{2, 5}}, 16},
        {"turned a little", turnedRectangle(30, 20, 0.1309, {20, 15}), 600},
        {"diamond", turnedRectangle(10, 10, 0.7853981633974483, {8, 8}), 100},
        {"turned the other way", turnedRectangle(7.3, 12.9, -2.5, {9.5, 9.5}), 7.3 * 12.9},
    };
    for (const Case& c : cases) {
        double total = 0;
        for (int row = -2; row < 40; ++row) {
            const RowCoverage coverage(c.corners, row);
            if (coverage.empty()) continue;
            // One pixel beyond each end is added in too; if coverage spilled outside the range,
            // the total would come out too large.
            for (int x = coverage.first() - 1; x <= coverage.end(); ++x) {
                const double area = coverage.area(x);
                total += area;
                if (x >= coverage.fullFirst() && x < coverage.fullEnd())
                    EXPECT_NEAR(area, 1, 1e-12) << c.name;
                else
                    EXPECT_LE(area, 1) << c.name;
            }
            // A pixel left out of the whole ones but fully covered would be drawn faintly.
            for (int x = coverage.first(); x < coverage.end(); ++x) {
                if (x < coverage.fullFirst() || x >= coverage.fullEnd()) {
                    EXPECT_LT(coverage.area(x), 1 - 1e-9) << c.name << " row " << row << " x " << x;
                }
            }
        }
        EXPECT_NEAR(total, c.area, 1e-9) << c.name;
    }
}

}  // namespace
}  // namespace kt8::gfx
