// The icons the build draws for the device's own apps, read back as the device reads them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/graphics/png_codec.h"

namespace kt8::gfx {
namespace {

const std::filesystem::path kShare = KT8_SHARE_FOLDER;

Bitmap readIcon(const char* bundle) {
    PNGDecodeError why{};
    std::optional<Bitmap> icon = decodePNGFile(kShare / bundle / "Icon@2x.png", &why);
    if (!icon) ADD_FAILURE() << bundle << "'s icon cannot be read (" << static_cast<int>(why) << ")";
    return icon ? std::move(*icon) : *Bitmap::create(1, 1);
}

TEST(AppIcons, AreSixtyPointRoundedSquaresAtScaleTwo) {
    for (const char* bundle : {"Keytint8Settings.app", "Notes.app"}) {
        SCOPED_TRACE(bundle);
        const Bitmap icon = readIcon(bundle);
        ASSERT_EQ(icon.width(), 120);
        ASSERT_EQ(icon.height(), 120);
        // Rounded corners are left clear; the rest is opaque up to the edges' middles.
        for (const auto& [x, y] : {std::pair{0, 0}, {119, 0}, {0, 119}, {119, 119}}) EXPECT_EQ(icon.pixel(x, y).a, 0);
        for (const auto& [x, y] : {std::pair{60, 60}, {60, 0}, {0, 60}, {119, 60}, {60, 119}}) {
            EXPECT_EQ(icon.pixel(x, y).a, 255) << x << "," << y;
        }
    }
}

TEST(AppIcons, SettingsIconIsATintBandFromWarmToCool) {
    const Bitmap icon = readIcon("Keytint8Settings.app");
    const RGBA8 warm = icon.pixel(14, 14);
    const RGBA8 cool = icon.pixel(105, 105);
    EXPECT_GT(warm.r, warm.b + 60);
    EXPECT_GT(cool.b, cool.r + 60);
    // The keyboard's keys are near white in the middle of the icon.
    EXPECT_GT(icon.pixel(60, 62).g, 230);
}

TEST(AppIcons, NotesIconIsAYellowToppedWhitePad) {
    const Bitmap icon = readIcon("Notes.app");
    const RGBA8 binding = icon.pixel(60, 8);
    EXPECT_GT(binding.r, 230);
    EXPECT_GT(binding.g, 170);
    EXPECT_LT(binding.b, 120);
    const RGBA8 paper = icon.pixel(80, 100);
    EXPECT_GT(paper.r, 230);
    EXPECT_GT(paper.g, 230);
    EXPECT_GT(paper.b, 220);
}

}  // namespace
}  // namespace kt8::gfx
