// The icons the build draws for the device's own apps, read back as the device reads them; and
// what the device makes of an icon file of any size an app's bundle brings.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device/AppIcon.h"
#include "platform/graphics/png_codec.h"
#include "tests/graphics/png_fixtures.h"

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

struct IconFileCase {
    const char* name;
    std::vector<std::uint8_t> file;
    // The size the icon is read at; nothing when it is not read at all.
    std::optional<std::pair<int, int>> read;
};

TEST(AppIcons, AreReadAtMostAtTheSizeShownAndOnlyFromAFileOfAnIconsSize) {
    constexpr RGBA8 kRed{220, 30, 30, 255};
    constexpr int kShownSide = 120;
    const std::vector<std::uint8_t> png = testing::plainPNG(20, 20, kRed);
    const IconFileCase cases[] = {
        {"the largest an icon file may be", testing::plainPNG(1024, 1024, kRed), std::pair{120, 120}},
        {"as wide as may be and short", testing::plainPNG(1024, 40, kRed), std::pair{120, 40}},
        {"smaller than shown", testing::plainPNG(60, 50, kRed), std::pair{60, 50}},
        {"a pixel wider than may be", testing::plainPNG(1025, 8, kRed), std::nullopt},
        {"a pixel taller than may be", testing::plainPNG(8, 1025, kRed), std::nullopt},
        {"a header claiming a huge picture", testing::pngClaimingSize(30000, 30000), std::nullopt},
        {"cut short", {png.begin(), png.begin() + 40}, std::nullopt},
        {"not a picture", {'i', 'c', 'o', 'n'}, std::nullopt},
    };
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "Icon@2x.png";
    for (const IconFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
        const std::optional<Bitmap> icon =
            device::loadAppIcon(wire::Descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC)), kShownSide);
        ASSERT_EQ(icon.has_value(), c.read.has_value());
        if (!icon) continue;
        EXPECT_EQ(icon->width(), c.read->first);
        EXPECT_EQ(icon->height(), c.read->second);
        EXPECT_EQ(icon->pixel(icon->width() / 2, icon->height() / 2), kRed);
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace kt8::gfx
