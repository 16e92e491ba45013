#pragma once
// Making a picture smaller by area averaging: each pixel of the result is the mean of the part
// of the picture it covers, fractions of pixels weighed by how much of them it covers. Unlike
// sampling, nothing between samples is lost, so fine detail (noise, text, a fence) averages out
// instead of turning into aliasing. The picture comes in a row at a time, top to bottom, so a
// decoder can hand over its rows as they come and the whole picture is never held.
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace kt8::gfx {

class AreaReduction {
public:
    // Nothing unless the result is non-empty and no larger than the source either way, or when
    // its memory cannot be had.
    static std::optional<AreaReduction> create(int sourceWidth, int sourceHeight, int width, int height);

    // The next source row, working pixels (premultiplied, so colour is weighed by its cover).
    void addRow(const std::uint32_t* argb);
    // Once every source row is in: the result.
    std::optional<Bitmap> finish();

private:
    // Where a source pixel (or row) goes: all of it into `first`, or `firstShare` of it there and
    // the rest into the next one.
    struct Split {
        int first;
        float firstShare;
    };
    static std::vector<Split> splits(int sourceCount, int count);
    AreaReduction(int sourceWidth, int sourceHeight, Bitmap into);
    void emitRow(int y);

    int sourceWidth_, sourceHeight_;
    std::vector<Split> columns_, rows_;
    // Sums of the result's rows still being filled: the current one and the next.
    std::vector<float> current_, next_;
    // A source row reduced across.
    std::vector<float> across_;
    float scale_;
    int sourceRow_ = 0;
    Bitmap into_;
};

// The same for a whole bitmap.
std::optional<Bitmap> reduceByAreaAveraging(const Bitmap& source, int width, int height);

}  // namespace kt8::gfx
