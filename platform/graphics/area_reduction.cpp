/*
 * Source rows come in one at a time and are reduced across first, then added to running sums for
 * the one or two result rows they touch. A result row is scaled, rounded and stored as soon as its
 * last source row is in, so only two rows of sums are held. Columns and rows share one way of
 * being split, worked out up front. The order is creation, every source row from the top, then the
 * finish, which gives the bitmap away.
 */
#include "platform/graphics/area_reduction.h"

#include <algorithm>
#include <cmath>

namespace kt8::gfx {

namespace {

void addWeighted(float* sums, const float* values, float weight, int count) {
    for (int i = 0; i < count; ++i) sums[i] += weight * values[i];
}

}  // namespace

// Reducing 5 to 2 gives a step of 2.5: pixels 0 and 1 go whole to result 0, pixel 2 gives half to
// each, and 3 and 4 go whole to result 1.
std::vector<AreaReduction::Split> AreaReduction::splits(int sourceCount, int count) {
    // Result pixel j covers [j * step, (j + 1) * step) of the source; a source pixel straddles at
    // most one boundary, as the step is at least one.
    const double step = double(sourceCount) / count;
    std::vector<Split> out(static_cast<std::size_t>(sourceCount));
    for (int i = 0; i < sourceCount; ++i) {
        const int first = std::min(count - 1, static_cast<int>(i / step));
        const double boundary = (first + 1) * step;
        // The last result pixel has no neighbour to share with, so its pixels count whole. This
        // keeps the writes one pixel further on in addRow within the sums.
        const float share = first + 1 < count && i + 1 > boundary ? static_cast<float>(boundary - i) : 1.0f;
        out[static_cast<std::size_t>(i)] = {first, share};
    }
    return out;
}

std::optional<AreaReduction> AreaReduction::create(int sourceWidth, int sourceHeight, int width, int height) {
    if (width <= 0 || height <= 0 || width > sourceWidth || height > sourceHeight) return std::nullopt;
    std::optional<Bitmap> into = Bitmap::create(width, height);
    if (!into) return std::nullopt;
    return AreaReduction(sourceWidth, sourceHeight, std::move(*into));
}

// `into_` is declared last and so is moved last, after the other members have read its size.
// `scale_` is one over the source pixels per result pixel: 5x5 to 2x2 gives 4/25, or 0.16.
AreaReduction::AreaReduction(int sourceWidth, int sourceHeight, Bitmap into)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), columns_(splits(sourceWidth, into.width())),
      rows_(splits(sourceHeight, into.height())), current_(std::size_t(into.width()) * 4), next_(current_.size()),
      across_(current_.size()),
      scale_(static_cast<float>(double(into.width()) * into.height() / (double(sourceWidth) * sourceHeight))),
      into_(std::move(into)) {}

void AreaReduction::addRow(const std::uint32_t* argb) {
    // Rows beyond the announced height are ignored, as `rows_` has no entry for them.
    if (sourceRow_ >= sourceHeight_) return;
    std::fill(across_.begin(), across_.end(), 0.0f);
    for (int x = 0; x < sourceWidth_; ++x) {
        const std::uint32_t p = argb[x];
        const float channels[4] = {float(p >> 24), float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF)};
        const Split split = columns_[static_cast<std::size_t>(x)];
        float* first = &across_[static_cast<std::size_t>(split.first) * 4];
        if (split.firstShare == 1.0f) {
            for (int c = 0; c < 4; ++c) first[c] += channels[c];
        } else {
            for (int c = 0; c < 4; ++c) {
                first[c] += split.firstShare * channels[c];
                first[c + 4] += (1.0f - split.firstShare) * channels[c];
            }
        }
    }
    const Split split = rows_[static_cast<std::size_t>(sourceRow_)];
    const int count = static_cast<int>(across_.size());
    addWeighted(current_.data(), across_.data(), split.firstShare, count);
    if (split.firstShare != 1.0f) addWeighted(next_.data(), across_.data(), 1.0f - split.firstShare, count);
    ++sourceRow_;
    // A step of at least one starts some source row in each result row, so a change of `first`
    // never skips one.
    const bool lastOfItsRow =
        sourceRow_ == sourceHeight_ || rows_[static_cast<std::size_t>(sourceRow_)].first != split.first;
    if (lastOfItsRow) {
        emitRow(split.first);
        // The straddling row's remainder is already in `next_` and becomes the start of the new
        // current row.
        std::swap(current_, next_);
        std::fill(next_.begin(), next_.end(), 0.0f);
    }
}

void AreaReduction::emitRow(int y) {
    std::uint32_t* row = into_.argbRow(y);
    const auto channel = [&](float sum) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(sum * scale_), 0L, 255L));
    };
    for (int x = 0; x < into_.width(); ++x) {
        const float* s = &current_[static_cast<std::size_t>(x) * 4];
        const std::uint32_t a = channel(s[0]);
        // Averages of premultiplied pixels keep colour within alpha but for rounding.
        row[x] =
            a << 24 | std::min(a, channel(s[1])) << 16 | std::min(a, channel(s[2])) << 8 | std::min(a, channel(s[3]));
    }
}

std::optional<Bitmap> AreaReduction::finish() {
    // A picture cut short gives nothing, even though its earlier rows are already stored.
    if (sourceRow_ != sourceHeight_) return std::nullopt;
    return std::move(into_);
}

std::optional<Bitmap> reduceByAreaAveraging(const Bitmap& source, int width, int height) {
    std::optional<AreaReduction> reduction = AreaReduction::create(source.width(), source.height(), width, height);
    if (!reduction) return std::nullopt;
    for (int y = 0; y < source.height(); ++y) reduction->addRow(source.argbRow(y));
    return reduction->finish();
}

}  // namespace kt8::gfx
