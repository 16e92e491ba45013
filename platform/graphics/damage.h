#pragma once
// What must be drawn again in a bitmap: a few whole-pixel rectangles inside its bounds. Damage
// that overlaps or touches what is there already is merged into it, and past a handful of
// rectangles everything is kept as one box, so that drawing, copying and uploading the damaged
// parts never pay for a long list of slivers. Rectangles that are empty, not finite, or wholly
// outside the bounds add nothing.
#include <cstddef>
#include <span>
#include <vector>

#include "platform/graphics/geometry.h"

namespace kt8::gfx {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class Damage {
public:
    Damage(int width, int height) : width_(width), height_(height) {}

    // `pixels` widened outwards to whole pixels and clipped to the bounds.
    void add(const Rect& pixels);
    void addAll();
    bool empty() const { return rects_.empty(); }
    std::span<const PixelRect> rects() const { return rects_; }
    // The pixels the rectangles cover; they never overlap.
    std::size_t area() const;

private:
    void merge(PixelRect rect);

    int width_;
    int height_;
    std::vector<PixelRect> rects_;
};

}  // namespace kt8::gfx
