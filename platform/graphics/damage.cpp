/*
 * Keeps a short list of separate whole-pixel rectangles covering what must be redrawn. A new
 * rectangle is rounded outwards, clipped to the bounds and then folded together with those it
 * meets, so the list stays free of overlaps.
 */
#include "platform/graphics/damage.h"

#include <algorithm>
#include <cmath>

namespace kt8::gfx {

namespace {

// Enough for a key, the caret and a label changing in one turn; more are cheaper as one box.
constexpr std::size_t kMostRects = 6;

// The comparisons include equality, so a shared edge or corner counts: x = 0 with width 10 touches
// x = 10.
bool touches(const PixelRect& a, const PixelRect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

void Damage::add(const Rect& pixels) {
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y) || !std::isfinite(pixels.width) ||
        !std::isfinite(pixels.height) || pixels.width <= 0 || pixels.height <= 0)
        return;
    // Clamping comes before the conversion to int, which is undefined for values out of range. An
    // x of 2.3 with width 4.1 becomes 2 to 7.
    const double left = std::clamp(std::floor(pixels.x), 0.0, double(width_));
    const double top = std::clamp(std::floor(pixels.y), 0.0, double(height_));
    const double right = std::clamp(std::ceil(pixels.x + pixels.width), 0.0, double(width_));
    const double bottom = std::clamp(std::ceil(pixels.y + pixels.height), 0.0, double(height_));
    const PixelRect rect{int(left), int(top), int(right - left), int(bottom - top)};
    if (!rect.empty()) merge(rect);
}

void Damage::addAll() {
    rects_.clear();
    if (width_ > 0 && height_ > 0) rects_.push_back({0, 0, width_, height_});
}

// A merged rectangle may now touch others it did not before, so merging goes on until none do.
void Damage::merge(PixelRect rect) {
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it) {
            if (!touches(*it, rect)) continue;
            rect = unite(*it, rect);
            rects_.erase(it);
            merged = true;
            // The erase invalidated the iterator and the rectangle has grown, so the scan
            // restarts. Each restart follows a removal, so the loop ends.
            break;
        }
    }
    rects_.push_back(rect);
    // A seventh separate rectangle collapses the list into one bounding box.
    if (rects_.size() > kMostRects) {
        PixelRect all = rects_.front();
        for (const PixelRect& r : rects_) all = unite(all, r);
        rects_.assign(1, all);
    }
}

std::size_t Damage::area() const {
    std::size_t pixels = 0;
    // Widening before multiplying avoids int overflow.
    for (const PixelRect& r : rects_) pixels += std::size_t(r.width) * std::size_t(r.height);
    return pixels;
}

}  // namespace kt8::gfx
