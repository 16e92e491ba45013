#include "platform/graphics/bitmap_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

#include "platform/graphics/parallel.h"
#include "platform/graphics/pixel_coverage.h"
#include "platform/graphics/pixel_turn.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KT8_WIDE_VECTORS 1
#define KT8_AVX512 gnu::target("avx512f,avx512bw,avx512vl,avx512dq")
#endif

// Saving a framed photo turns 12 megapixels by a few degrees onto a larger canvas, and making
// a photo upright turns it by quarter turns; both are what a person waits for. So drawing is
// done here rather than through cairo's general path: rows in bands on every core, each pixel
// sampled bilinearly from fixed-point coordinates, and only the pixels that the bitmap's edges
// cross pay for working out how much of them it covers. Every pixel is computed on its own,
// so how the rows are cut into bands, and the bands into blocks, never changes a bit of the result.

namespace kt8::gfx {

namespace {

// Below this many target pixels a drawing is not worth a second thread.
constexpr std::int64_t kPixelsPerBand = std::int64_t{1} << 16;
// Coordinates are clamped to this many pixels before going to fixed point: far beyond any
// bitmap, well inside the fixed-point range.
constexpr double kFar = double(1 << 24);

std::optional<AffineTransform> inverted(const AffineTransform& m) {
    const double det = m.a * m.d - m.b * m.c;
    const AffineTransform inverse{
        m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.ty - m.d * m.tx) / det, (m.b * m.tx - m.a * m.ty) / det};
    for (const double v : {inverse.a, inverse.b, inverse.c, inverse.d, inverse.tx, inverse.ty, m.tx, m.ty})
        if (!std::isfinite(v)) return std::nullopt;
    return inverse;
}

Point apply(const AffineTransform& m, double x, double y) {
    return {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
}

// Source-over of a translucent premultiplied pixel, rounding as pixman does. Kept out of line:
// photos are opaque, and with this inlined the compiler turns the loops into vector code that
// blends every pixel, which made copying a photo three times slower.
[[gnu::noinline]] std::uint32_t blendOver(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t alpha = src >> 24;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t t = ((dst >> shift) & 0xFF) * (0xFF - alpha) + 0x80;
        const std::uint32_t sum = ((src >> shift) & 0xFF) + ((t + (t >> 8)) >> 8);
        out |= std::min<std::uint32_t>(sum, 0xFF) << shift;
    }
    return out;
}

std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t alpha = src >> 24;
    if (alpha == 0xFF) return src;
    if (alpha == 0) return dst;
    return blendOver(src, dst);
}

// A premultiplied pixel times a coverage of 0..255.
std::uint32_t scaled(std::uint32_t pixel, std::uint32_t coverage) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t t = ((pixel >> shift) & 0xFF) * coverage + 0x80;
        out |= ((t + (t >> 8)) >> 8) << shift;
    }
    return out;
}

// Short vectors of the channels of one or two pixels; the compiler maps them onto whatever
// vector unit the machine has.
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Bytes4 = std::uint8_t __attribute__((vector_size(4)));
using Words8 = std::uint16_t __attribute__((vector_size(16)));
using Pair = std::uint32_t __attribute__((vector_size(8)));

// The channels of two pixels side by side, each widened to 16 bits.
Words8 channelsOf(std::uint32_t left, std::uint32_t right) {
    const Pair pair{left, right};
    Bytes8 bytes;
    std::memcpy(&bytes, &pair, sizeof bytes);
    return __builtin_convertvector(bytes, Words8);
}

// The channels of the pixel at `at` and the one after it, widened to 16 bits.
Words8 sideBySide(const std::uint32_t* at) {
    Bytes8 bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return __builtin_convertvector(bytes, Words8);
}

// Two taps of the row above and two of the row below, weighed by the sample point's place
// between them (in 128ths). Down both columns at once, then across; each step rounds back to 8
// bits, so all the arithmetic stays in 16-bit lanes.
std::uint32_t mix(Words8 above, Words8 below, std::uint16_t fx, std::uint16_t fy) {
    Words8 columns = above * static_cast<std::uint16_t>(128 - fy) + below * fy;
    columns = (columns + 64) >> 7;
    const Words8 rightColumn = __builtin_shufflevector(columns, columns, 4, 5, 6, 7, 0, 1, 2, 3);
    const Words8 mixed = (columns * static_cast<std::uint16_t>(128 - fx) + rightColumn * fx + 64) >> 7;
    const Bytes4 bytes = __builtin_convertvector(__builtin_shufflevector(mixed, mixed, 0, 1, 2, 3), Bytes4);
    std::uint32_t pixel;
    std::memcpy(&pixel, &bytes, sizeof pixel);
    return pixel;
}

#ifdef KT8_WIDE_VECTORS
// Pieces of `mix` for eight sample points at once, each in a 64-bit lane.
namespace wide {

// Each point's 7-bit weight, repeated over the four 16-bit lanes of its channels.
[[KT8_AVX512, gnu::always_inline]] inline __m512i weights(__m512i points) {
    return ((points >> 25) & 0x7F) * 0x0001000100010001;
}

// The channels of the pixels in the low halves of the lanes, widened to 16 bits.
[[KT8_AVX512, gnu::always_inline]] inline __m512i channels(__m512i pairs) {
    return _mm512_cvtepu8_epi16(_mm512_maskz_cvtepi64_epi32(0xFF, pairs));
}

// (first * (128 - weight) + second * weight) / 128, rounded.
[[KT8_AVX512, gnu::always_inline]] inline __m512i blend(__m512i first, __m512i second, __m512i weight) {
    const __m512i sum = _mm512_add_epi16(_mm512_mullo_epi16(first, _mm512_sub_epi16(_mm512_set1_epi16(128), weight)),
                                         _mm512_mullo_epi16(second, weight));
    return _mm512_srli_epi16(_mm512_add_epi16(sum, _mm512_set1_epi16(64)), 7);
}

}  // namespace wide
#endif

// Bilinear samples of a bitmap whose edge pixels extend outward without end. Points are in
// 32.32 fixed point, in pixel-index space (pixel i's centre at i); weights have 7 bits.
class BilinearSampler {
public:
    explicit BilinearSampler(const Bitmap& source)
        : pixels_(source.argbRow(0)), rowWords_(source.stride() / 4), lastX_(source.width() - 1),
          lastY_(source.height() - 1) {}

    std::uint32_t at(std::int64_t u, std::int64_t v) const {
        const std::int64_t x = u >> 32, y = v >> 32;
        const auto fx = static_cast<std::uint16_t>((u >> 25) & 0x7F);
        const auto fy = static_cast<std::uint16_t>((v >> 25) & 0x7F);
        // Inside, each row's two taps sit side by side and are read at once; at the edges the
        // taps are held to the bitmap.
        if (x >= 0 && x < lastX_ && y >= 0 && y < lastY_) {
            const std::uint32_t* top = pixels_ + y * rowWords_ + x;
            return mix(sideBySide(top), sideBySide(top + rowWords_), fx, fy);
        }
        const std::uint32_t* top = pixels_ + std::clamp<std::int64_t>(y, 0, lastY_) * rowWords_;
        const std::uint32_t* bottom = pixels_ + std::clamp<std::int64_t>(y + 1, 0, lastY_) * rowWords_;
        const std::int64_t left = std::clamp<std::int64_t>(x, 0, lastX_);
        const std::int64_t right = std::clamp<std::int64_t>(x + 1, 0, lastX_);
        return mix(channelsOf(top[left], top[right]), channelsOf(bottom[left], bottom[right]), fx, fy);
    }

    // Samples at the `count` points from (u, v) on in steps of (du, dv), each over the pixel
    // from `out` on that is its own.
    void drawRun(std::uint32_t* out, int count, std::int64_t u, std::int64_t v, std::int64_t du,
                 std::int64_t dv) const {
#ifdef KT8_WIDE_VECTORS
        static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                 __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
        if (wide) {
            drawRunWide(out, count, u, v, du, dv);
            return;
        }
#endif
        drawRunNarrow(out, count, u, v, du, dv);
    }

private:
    void drawRunNarrow(std::uint32_t* out, int count, std::int64_t u, std::int64_t v, std::int64_t du,
                       std::int64_t dv) const {
        for (int k = 0; k < count; ++k) out[k] = over(at(u + k * du, v + k * dv), out[k]);
    }

#ifdef KT8_WIDE_VECTORS
    // `drawRunNarrow` eight points at a time: the same arithmetic, to the bit, in the lanes of
    // AVX-512, which takes a photo's pixels at a fraction of the cost. Where one of the eight
    // points needs its taps held to the bitmap, the eight are taken one by one.
    [[KT8_AVX512]] void drawRunWide(std::uint32_t* out, int count, std::int64_t u, std::int64_t v, std::int64_t du,
                                    std::int64_t dv) const {
        const __m512i ladder = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0), zero = _mm512_setzero_si512();
        const __m512i lastX = _mm512_set1_epi64(lastX_), lastY = _mm512_set1_epi64(lastY_);
        int k = 0;
        for (; k + 8 <= count; k += 8) {
            const __m512i us = (u + k * du) + ladder * du, vs = (v + k * dv) + ladder * dv;
            const __m512i x = us >> 32, y = vs >> 32;
            if ((_mm512_cmplt_epu64_mask(x, lastX) & _mm512_cmplt_epu64_mask(y, lastY)) != 0xFF) {
                drawRunNarrow(out + k, 8, u + k * du, v + k * dv, du, dv);
                continue;
            }
            const __m512i offsets = y * rowWords_ + x;
            const __m512i above = _mm512_mask_i64gather_epi64(zero, 0xFF, offsets, pixels_, 4);
            const __m512i below = _mm512_mask_i64gather_epi64(zero, 0xFF, offsets, pixels_ + rowWords_, 4);
            const __m512i wy = wide::weights(vs);
            const __m512i left = wide::blend(wide::channels(above), wide::channels(below), wy);
            const __m512i right = wide::blend(wide::channels(above >> 32), wide::channels(below >> 32), wy);
            const __m256i pixels = _mm512_maskz_cvtepi16_epi8(~0U, wide::blend(left, right, wide::weights(us)));
            if (_mm256_cmpeq_epi32_mask(_mm256_srli_epi32(pixels, 24), _mm256_set1_epi32(0xFF)) == 0xFF) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), pixels);
            } else {
                alignas(32) std::uint32_t samples[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(samples), pixels);
                for (int i = 0; i < 8; ++i) out[k + i] = over(samples[i], out[k + i]);
            }
        }
        drawRunNarrow(out + k, count - k, u + k * du, v + k * dv, du, dv);
    }
#endif

    const std::uint32_t* pixels_;
    std::ptrdiff_t rowWords_;
    std::int64_t lastX_, lastY_;
};

std::int64_t fixedPoint(double v) { return static_cast<std::int64_t>(std::clamp(v, -kFar, kFar) * 4294967296.0); }

// The general map, for target rows [top, bottom). Along a row, the sample points of a bitmap
// turned by about a quarter step from one source row to the next, a new page of memory for
// every pixel; so the wholly covered runs of a group of rows are drawn a block of columns at a
// time, over which the source rows they read stay in the cache and their pages in the TLB.
void drawMappedRows(Bitmap& target, const Bitmap& source, const AffineTransform& inverse,
                    const std::array<Point, 4>& corners, int top, int bottom) {
    // A block is as wide as a row of it takes to cross about 64 source rows, and no narrower
    // than 64 columns: narrower blocks for little turns would only cut runs that the memory
    // takes well as they are.
    constexpr int kGroupRows = 32, kBlockRowsCrossed = 64;
    const int blockColumns =
        std::max(64, static_cast<int>(std::min(kBlockRowsCrossed / std::abs(inverse.b), double(target.width()))));
    const BilinearSampler sampler(source);
    // Centres of wholly covered pixels lie inside the source, so their points step from one to
    // the next without leaving the fixed-point range, and a run's k-th point, k steps on from
    // its first, is the same whichever block it is drawn in.
    const std::int64_t du = fixedPoint(inverse.a), dv = fixedPoint(inverse.b);
    struct Run {
        std::uint32_t* row;
        int first, end;
        std::int64_t u, v;  // the point of `first`
    };
    std::array<Run, kGroupRows> runs;
    for (int groupTop = top; groupTop < bottom; groupTop += kGroupRows) {
        int runCount = 0, left = target.width(), right = 0;
        for (int y = groupTop; y < std::min(groupTop + kGroupRows, bottom); ++y) {
            const RowCoverage coverage(corners, y);
            const int first = std::max(0, coverage.first());
            const int end = std::min(target.width(), coverage.end());
            if (coverage.empty() || first >= end) continue;
            const int fullFirst = std::clamp(coverage.fullFirst(), first, end);
            const int fullEnd = std::clamp(coverage.fullEnd(), fullFirst, end);
            std::uint32_t* row = target.argbRow(y);
            // Sample points are the target pixels' centres taken into the source, half a pixel
            // back so that whole numbers fall on pixel centres.
            const Point start = apply(inverse, first + 0.5, y + 0.5);
            const auto pointOf = [&](int x) {
                return std::pair{fixedPoint(start.x + inverse.a * (x - first) - 0.5),
                                 fixedPoint(start.y + inverse.b * (x - first) - 0.5)};
            };
            const auto drawEdge = [&](int from, int to) {
                for (int x = from; x < to; ++x) {
                    const auto cover = static_cast<std::uint32_t>(std::lround(coverage.area(x) * 255));
                    if (cover == 0) continue;
                    const auto [u, v] = pointOf(x);
                    const std::uint32_t pixel = sampler.at(u, v);
                    row[x] = over(cover == 255 ? pixel : scaled(pixel, cover), row[x]);
                }
            };
            drawEdge(first, fullFirst);
            drawEdge(fullEnd, end);
            if (fullFirst < fullEnd) {
                const auto [u, v] = pointOf(fullFirst);
                runs[runCount++] = {row, fullFirst, fullEnd, u, v};
                left = std::min(left, fullFirst), right = std::max(right, fullEnd);
            }
        }
        for (int blockLeft = left; blockLeft < right; blockLeft += blockColumns) {
            for (const Run& run : std::span(runs.data(), runCount)) {
                const int from = std::max(blockLeft, run.first), to = std::min(blockLeft + blockColumns, run.end);
                if (from < to) {
                    sampler.drawRun(run.row + from, to - from, run.u + (from - run.first) * du,
                                    run.v + (from - run.first) * dv, du, dv);
                }
            }
        }
    }
}

// A map made only of quarter turns and mirrors with whole-pixel offsets puts every source pixel
// exactly on a target pixel: bilinear sampling then copies pixels, and the rectangle's edges lie
// on pixel edges. That is how photos are turned upright; a loop over tiles does it with the
// bits the general path gives.
// A whole-pixel turn `m`, for target rows [top, bottom) and columns [left, right), all of
// which the source covers.
void drawTurnRows(Bitmap& target, const Bitmap& source, const AffineTransform& m, int left, int right, int top,
                  int bottom) {
    constexpr int kTile = 64;  // keeps both the rows written and the columns read in cache
    const std::uint32_t* pixels = source.argbRow(0);
    const std::ptrdiff_t sourceRow = source.stride() / 4;
    // One target pixel to the right is (a, c) in the source.
    const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(m.a) + static_cast<std::ptrdiff_t>(m.c) * sourceRow;
    for (int tileY = top; tileY < bottom; tileY += kTile) {
        for (int tileX = left; tileX < right; tileX += kTile) {
            const int endX = std::min(tileX + kTile, right);
            for (int y = tileY; y < std::min(tileY + kTile, bottom); ++y) {
                // The inverse of a signed permutation is its transpose.
                const double u = tileX + 0.5 - m.tx, v = y + 0.5 - m.ty;
                const auto sx = static_cast<std::ptrdiff_t>(std::floor(m.a * u + m.b * v));
                const auto sy = static_cast<std::ptrdiff_t>(std::floor(m.c * u + m.d * v));
                std::ptrdiff_t at = sy * sourceRow + sx;
                std::uint32_t* row = target.argbRow(y);
                for (int x = tileX; x < endX; ++x, at += step) row[x] = over(pixels[at], row[x]);
            }
        }
    }
}

// Runs `drawRows(top, bottom)` over [top, bottom) in bands, one per core when the drawing is large.
template <class DrawRows>
void inBands(int top, int bottom, std::int64_t pixels, DrawRows drawRows) {
    runInShares(static_cast<std::size_t>(bottom - top), pixels >= kPixelsPerBand,
                [&](std::size_t first, std::size_t end) {
                    drawRows(top + static_cast<int>(first), top + static_cast<int>(end));
                });
}

}  // namespace

void drawBitmapMapped(Bitmap& target, const Bitmap& source, const AffineTransform& sourceToTarget) {
    const std::optional<AffineTransform> inverse = inverted(sourceToTarget);
    if (!inverse || target.data() == nullptr || source.data() == nullptr) {
        return;
    }
    const double w = source.width(), h = source.height();
    const std::optional<AffineTransform> turn = wholePixelTurn(sourceToTarget);
    const AffineTransform& m = turn ? *turn : sourceToTarget;
    const std::array<Point, 4> corners{apply(m, 0, 0), apply(m, w, 0), apply(m, w, h), apply(m, 0, h)};
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Point& p : corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The target box of the drawing, cut to the target.
    const int left = static_cast<int>(std::clamp(std::floor(minX), 0.0, double(target.width())));
    const int right = static_cast<int>(std::clamp(std::ceil(maxX), 0.0, double(target.width())));
    const int top = static_cast<int>(std::clamp(std::floor(minY), 0.0, double(target.height())));
    const int bottom = static_cast<int>(std::clamp(std::ceil(maxY), 0.0, double(target.height())));
    if (left >= right || top >= bottom) return;
    const std::int64_t pixels = std::int64_t{right - left} * (bottom - top);
    if (turn) {
        inBands(top, bottom, pixels,
                [&](int from, int to) { drawTurnRows(target, source, *turn, left, right, from, to); });
    } else {
        inBands(top, bottom, pixels,
                [&](int from, int to) { drawMappedRows(target, source, *inverse, corners, from, to); });
    }
}

}  // namespace kt8::gfx
