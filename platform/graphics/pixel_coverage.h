#pragma once
// How much of each pixel of a row a convex quadrilateral covers: what keeps the edges of a
// bitmap drawn turned, or placed between pixels, smooth rather than jagged.
#include <array>

#include "platform/graphics/geometry.h"

namespace kt8::gfx {

class RowCoverage {
public:
    // `corners` go round a convex shape in either direction; `row` is the band [row, row + 1).
    RowCoverage(const std::array<Point, 4>& corners, int row);

    bool empty() const { return count_ < 3; }
    // The pixels of the row the shape touches are [first, end).
    int first() const { return first_; }
    int end() const { return end_; }
    // The pixels it covers wholly are [fullFirst, fullEnd); none when fullFirst >= fullEnd.
    int fullFirst() const { return fullFirst_; }
    int fullEnd() const { return fullEnd_; }
    // The covered part of pixel `x` of the row, 0 to 1.
    double area(int x) const;

private:
    // The shape cut to the row: a quadrilateral cut by two lines has at most six corners.
    std::array<Point, 8> strip_{};
    int count_ = 0;
    int first_ = 0, end_ = 0, fullFirst_ = 0, fullEnd_ = 0;
};

}  // namespace kt8::gfx
