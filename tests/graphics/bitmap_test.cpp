/*
 * Checks what Bitmap promises its callers: which sizes it accepts, how colours are stored, and who
 * holds the memory. Pixels go in through setPixel as straight RGBA and are compared both as raw
 * words from argbRow and as straight colours from pixel, so a mistake in either direction of the
 * conversion shows. Bitmap::create gives zeroed memory that belongs to the bitmap, while
 * Bitmap::over works in memory the test supplies and inspects once the view is gone. Both give an
 * empty result on refusal.
 */
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace kt8::gfx {
namespace {

struct SizeCase {
    std::int64_t width;
    std::int64_t height;
    friend void PrintTo(const SizeCase& tested, std::ostream* out) { *out << tested.width << "x" << tested.height; }
};

class RefusedBitmapSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RefusedBitmapSize, GivesNothing) {
    EXPECT_FALSE(Bitmap::create(GetParam().width, GetParam().height).has_value());
}

constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();

// 32768 is one past the longest side. The last case has two negatives whose product, 2^63, does
// not fit in 64 bits, so the signs must be checked before the sides are multiplied.
INSTANTIATE_TEST_SUITE_P(Sizes, RefusedBitmapSize,
                         ::testing::Values(SizeCase{0, 1}, SizeCase{1, 0}, SizeCase{0, 0}, SizeCase{-1, 5},
                                           SizeCase{5, -1}, SizeCase{32768, 1}, SizeCase{1, 32768},
                                           SizeCase{10001, 10000},  // just over the pixel cap
                                           SizeCase{20000, 20000},  // sides fine, total too large
                                           SizeCase{huge, huge},    // the product would overflow
                                           SizeCase{huge, 1}, SizeCase{std::numeric_limits<std::int64_t>::min(), -1}));

TEST(Bitmap, LargestSideIsAllowed) {
    // Two rows of 32767 are only 65,534 pixels, so the side limit is tested well away from the
    // pixel cap.
    auto bitmap = Bitmap::create(32767, 2);
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(bitmap->width(), 32767);
    EXPECT_EQ(bitmap->height(), 2);
    EXPECT_GE(bitmap->stride(), 32767 * 4);
}

TEST(Bitmap, StartsTransparentBlack) {
    auto bitmap = Bitmap::create(3, 2);
    ASSERT_TRUE(bitmap.has_value());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(bitmap->argbRow(y)[x], 0U);
        }
    }
}

TEST(Bitmap, StoresPremultipliedAndReadsStraight) {
    auto bitmap = Bitmap::create(2, 2);
    ASSERT_TRUE(bitmap.has_value());
    bitmap->setPixel(1, 0, {255, 0, 0, 255});
    bitmap->setPixel(0, 1, {255, 128, 0, 128});
    EXPECT_EQ(bitmap->argbRow(0)[1], 0xFFFF0000U);
    // At alpha 128, red 255 is stored as 128 (0x80) and green 128 as 128 * 128 / 255, about 64
    // (0x40). Reading divides again: 64 * 255 / 128 is 127.5, which must round up to give back
    // 128.
    EXPECT_EQ(bitmap->argbRow(1)[0], 0x80804000U);
    EXPECT_EQ(bitmap->pixel(1, 0), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(bitmap->pixel(0, 1), (RGBA8{255, 128, 0, 128}));
}

TEST(Bitmap, OutsideReadsTransparentAndIgnoresWrites) {
    auto bitmap = Bitmap::create(2, 2);
    ASSERT_TRUE(bitmap.has_value());
    // One step past each edge. In tightly packed rows an unchecked write to (2, 0) would land on
    // pixel (0, 1), so the whole bitmap is compared with an untouched one afterwards.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{2, 0}, std::pair{0, 2}}) {
        bitmap->setPixel(x, y, {1, 2, 3, 255});
        EXPECT_EQ(bitmap->pixel(x, y), RGBA8{});
    }
    auto untouched = Bitmap::create(2, 2);
    EXPECT_TRUE(*bitmap == *untouched);
}

TEST(Bitmap, MoveTakesThePixelsAndCopyIsIndependent) {
    auto original = Bitmap::create(2, 1);
    ASSERT_TRUE(original.has_value());
    original->setPixel(0, 0, {10, 20, 30, 255});

    Bitmap moved = std::move(*original);
    // The optional still has a value after the move; it is the Bitmap inside it that is left
    // without size or pixels.
    EXPECT_EQ(original->width(), 0);
    EXPECT_EQ(original->data(), nullptr);
    EXPECT_EQ(moved.pixel(0, 0), (RGBA8{10, 20, 30, 255}));

    Bitmap copied = moved.copy();
    EXPECT_TRUE(copied == moved);
    copied.setPixel(0, 0, {0, 0, 0, 255});
    EXPECT_EQ(moved.pixel(0, 0), (RGBA8{10, 20, 30, 255}));
    EXPECT_FALSE(copied == moved);
}

// A bitmap over memory someone else holds draws there, reads what is there, honours the
// stride's padding, and leaves the memory alone when it goes.
TEST(BitmapOver, DrawsAndReadsInPlaceAndLeavesTheMemoryBehind) {
    std::vector<std::uint32_t> memory(6 * 3, 0xDEADBEEF);  // 4 by 3 pixels, rows of 6 words
    {
        // The stride is in bytes: 6 words make 24, of which 4 pixels use 16 and the last two words
        // are padding. The inner scope ends the view before the memory is examined.
        auto view = Bitmap::over(reinterpret_cast<std::uint8_t*>(memory.data()), 4, 3, 24);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->stride(), 24);
        EXPECT_EQ(view->data(), reinterpret_cast<std::uint8_t*>(memory.data()));
        view->setPixel(3, 2, {0, 0, 255, 255});
        EXPECT_EQ(view->pixel(3, 2), (RGBA8{0, 0, 255, 255}));
        view->setPixel(4, 2, {255, 0, 0, 255});  // in the padding, outside the bitmap
        const Bitmap copied = view->copy();
        EXPECT_EQ(copied, *view);
        EXPECT_NE(copied.data(), view->data());
    }
    // Pixel (3, 2) is word 2 * 6 + 3 = 15; the ignored write at x = 4 would have hit word 16.
    EXPECT_EQ(memory[2 * 6 + 3], 0xFF0000FFu);
    EXPECT_EQ(memory[2 * 6 + 4], 0xDEADBEEFu) << "a write outside the bitmap reached the padding";
    EXPECT_EQ(memory[0], 0xDEADBEEFu) << "the view cleared memory it does not own";
}

TEST(BitmapOver, RefusesMemoryThatCannotHoldWholeAlignedRows) {
    std::vector<std::uint32_t> memory(64);
    auto* bytes = reinterpret_cast<std::uint8_t*>(memory.data());
    // Each refused call spoils one argument of the accepted call at the end, where 4 pixels need
    // exactly 16 bytes a row. The buffer's length is not passed, so the caller must ensure that
    // stride times height bytes exist.
    EXPECT_FALSE(Bitmap::over(nullptr, 4, 4, 16));
    EXPECT_FALSE(Bitmap::over(bytes, 4, 4, 12)) << "rows shorter than the width";
    EXPECT_FALSE(Bitmap::over(bytes, 4, 4, 18)) << "rows of part of a word";
    EXPECT_FALSE(Bitmap::over(bytes + 2, 4, 4, 16)) << "pixels off their word boundary";
    EXPECT_FALSE(Bitmap::over(bytes, 0, 4, 16));
    EXPECT_FALSE(Bitmap::over(bytes, 4, 32768, 16));
    EXPECT_FALSE(Bitmap::over(bytes, 4, 4, std::int64_t{1} << 40)) << "a stride no row could have";
    EXPECT_TRUE(Bitmap::over(bytes, 4, 4, 16));
}

}  // namespace
}  // namespace kt8::gfx
