#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/large_buffer.h"

namespace kt8::gfx {
namespace {

bool allZero(const std::uint8_t* bytes, std::size_t count) {
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// Photo-sized memory given back while other photo work goes on is handed out again; whoever asks
// for zeroed memory must never see the pixels it held, whether it asks for less, as much or more.
TEST(LargeBuffer, ZeroedMemoryIsZeroEvenWhenItHeldPixelsBefore) {
    constexpr std::size_t kMegabyte = std::size_t{1} << 20;
    const LargeBuffer<std::uint8_t> stillAtWork = allocateBytes(3 * kMegabyte, true);
    ASSERT_TRUE(stillAtWork);
    for (const std::size_t next : {8 * kMegabyte, 8 * kMegabyte, 5 * kMegabyte, 12 * kMegabyte}) {
        {
            LargeBuffer<std::uint8_t> used = allocateBytes(8 * kMegabyte, false);
            ASSERT_TRUE(used);
            std::fill_n(used.get(), 8 * kMegabyte, std::uint8_t{0xAB});
        }
        const LargeBuffer<std::uint8_t> again = allocateBytes(next, true);
        ASSERT_TRUE(again);
        EXPECT_TRUE(allZero(again.get(), next)) << next / kMegabyte << " MB";
        std::fill_n(again.get(), next, std::uint8_t{0xCD});  // all of it is writable
    }
}

TEST(LargeBuffer, ABitmapMadeWhereAnotherWasStartsTransparent) {
    const auto held = Bitmap::create(1200, 1000);
    {
        auto painted = Bitmap::create(1500, 1000);
        for (int y = 0; y < painted->height(); ++y) std::fill_n(painted->argbRow(y), painted->width(), 0xFF336699u);
    }
    const auto fresh = Bitmap::create(1600, 1100);
    ASSERT_TRUE(fresh);
    for (int y = 0; y < fresh->height(); ++y)
        ASSERT_TRUE(allZero(reinterpret_cast<const std::uint8_t*>(fresh->argbRow(y)), std::size_t(fresh->width()) * 4))
            << y;
}

// A decoder fills its bitmap while another core puts the pages in place ahead of it; what it
// wrote is what the bitmap holds, and a failed fill or a refused size gives nothing.
TEST(LargeBuffer, ABitmapFilledWhileItsPagesArePutInPlaceHoldsWhatWasWritten) {
    const auto word = [](int x, int y) { return 0xFF000000u | (std::uint32_t(x * 7919 + y * 104729) & 0xFFFFFFu); };
    const auto filled = Bitmap::createFilled(3000, 1800, [&](Bitmap& pixels) {
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) pixels.argbRow(y)[x] = word(x, y);
        return true;
    });
    ASSERT_TRUE(filled);
    for (int y = 0; y < filled->height(); ++y)
        for (int x = 0; x < filled->width(); ++x) ASSERT_EQ(filled->argbRow(y)[x], word(x, y)) << x << "," << y;

    EXPECT_FALSE(Bitmap::createFilled(3000, 1800, [](Bitmap&) { return false; }));
    bool called = false;
    EXPECT_FALSE(Bitmap::createFilled(40000, 10, [&](Bitmap&) { return called = true; }));
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kt8::gfx
