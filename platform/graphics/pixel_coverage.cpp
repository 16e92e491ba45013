#include "platform/graphics/pixel_coverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kt8::gfx {

namespace {

constexpr int kMaxCorners = 8;

// Keeps the part of a convex polygon on one side of the line where the chosen coordinate is
// `bound` (below it when `keepBelow`). Corners made on the line get exactly `bound`, which is
// what lets a row tell where its upper and lower edges cross the shape.
template <double Point::*Along, double Point::*Across>
int clip(const Point* in, int count, Point* out, double bound, bool keepBelow) {
    const auto inside = [&](const Point& p) { return keepBelow ? p.*Along <= bound : p.*Along >= bound; };
    int made = 0;
    for (int i = 0; i < count && made < kMaxCorners; ++i) {
        const Point& from = in[i];
        const Point& to = in[(i + 1) % count];
        if (inside(from)) out[made++] = from;
        if (inside(from) != inside(to) && made < kMaxCorners) {
            const double t = (bound - from.*Along) / (to.*Along - from.*Along);
            Point crossing;
            crossing.*Along = bound;
            crossing.*Across = from.*Across + t * (to.*Across - from.*Across);
            out[made++] = crossing;
        }
    }
    return made;
}

double polygonArea(const Point* points, int count) {
    double twice = 0;
    for (int i = 0; i < count; ++i) {
        const Point& p = points[i];
        const Point& q = points[(i + 1) % count];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::abs(twice) / 2;
}

int clampedToInt(double v) {
    constexpr double limit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::clamp(v, -limit, limit));
}

}  // namespace

RowCoverage::RowCoverage(const std::array<Point, 4>& corners, int row) {
    std::array<Point, kMaxCorners> below{};
    const int kept = clip<&Point::y, &Point::x>(corners.data(), 4, below.data(), row + 1.0, true);
    count_ = clip<&Point::y, &Point::x>(below.data(), kept, strip_.data(), double(row), false);
    if (empty()) return;

    double left = std::numeric_limits<double>::infinity(), right = -left;
    // Where the row's top and bottom lines cross the shape: a pixel lies wholly inside a convex
    // shape when both its top and bottom edges do.
    double topLeft = left, topRight = right, bottomLeft = left, bottomRight = right;
    for (int i = 0; i < count_; ++i) {
        const Point& p = strip_[static_cast<std::size_t>(i)];
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        if (p.y == row) {
            topLeft = std::min(topLeft, p.x);
            topRight = std::max(topRight, p.x);
        }
        if (p.y == row + 1.0) {
            bottomLeft = std::min(bottomLeft, p.x);
            bottomRight = std::max(bottomRight, p.x);
        }
    }
    first_ = clampedToInt(std::floor(left));
    end_ = clampedToInt(std::ceil(right));
    if (topLeft <= topRight && bottomLeft <= bottomRight) {
        fullFirst_ = clampedToInt(std::ceil(std::max(topLeft, bottomLeft)));
        fullEnd_ = clampedToInt(std::floor(std::min(topRight, bottomRight)));
    }
}

double RowCoverage::area(int x) const {
    if (empty() || x < first_ || x >= end_) return 0;
    if (x >= fullFirst_ && x < fullEnd_) return 1;
    std::array<Point, kMaxCorners> right{}, pixel{};
    const int kept = clip<&Point::x, &Point::y>(strip_.data(), count_, right.data(), double(x), false);
    const int made = clip<&Point::x, &Point::y>(right.data(), kept, pixel.data(), x + 1.0, true);
    return made < 3 ? 0 : std::min(1.0, polygonArea(pixel.data(), made));
}

}  // namespace kt8::gfx
