// A photo picked from the album, framed with a pinch and a drag, saved and turned on, reaching the
// next keyboard a host app builds on the same device.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <utility>

#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

// Width and height from a PNG file's header, or nothing for a file too short to be one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(const std::filesystem::path& file) {
    unsigned char header[24] = {};
    std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
    const auto word = [&](int at) {
        return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 |
               std::uint32_t(header[at + 2]) << 8 | header[at + 3];
    };
    if (header[12] != 'I' || header[13] != 'H') return std::nullopt;
    return std::pair{word(16), word(20)};
}

TEST(ImageEndToEnd, AFramedPhotoBecomesTheKeyboardsBackground) {
    TestDevice device(32);
    // IMG_0002.JPG is stored turned, with EXIF orientation 6; upright it is 1200 by 1600. The crop
    // view is (0, 130, 320, 270) under the translucent bar, so its centre is (160, 265).
    const std::string script =
        "tap \"Use Image\"\n"
        "tap \"ChoosePicture\"\n"
        "pick \"IMG_0002.JPG\"\n"
        "wait\n"
        "pinch 1.5 at 160,265\n"
        "drag 100,300 117,276 6\n"
        "tap \"Save\"\n"
        "expect-alert \"Save Success\"\n"
        "tap \"OK\"\n"
        "tap \"TurnOn\"\n"
        "expect-title \"TurnOff\"\n";
    std::string output;
    ASSERT_EQ(device.playScript(script, &output), 0) << output;

    // Worked out here from the framing rules: fitted at 320/1200, scaled 1.5 about the centre,
    // moved by (17, -24): the crop is 214 by 180 unscaled points (213.33 rounds up to even), 3.75
    // photo pixels each, from (63 / 1.5, 209 / 1.5) points: x 157, y 522, 802 by 675 pixels.
    const std::string picture = device.hostPath(kPicturePath).string();
    ASSERT_EQ(pngSize(picture), (std::pair<std::uint32_t, std::uint32_t>{802, 675}));
    // The saved pixels are the upright photo's, as an independent decoder turns and cuts it.
    const int compare = runProgram(
        {"/usr/bin/python3", "-c",
         "import sys\n"
         "from PIL import Image, ImageOps\n"
         "photo = ImageOps.exif_transpose(Image.open(sys.argv[1])).convert('RGB').crop((157, 522, 959, 1197))\n"
         "saved = Image.open(sys.argv[2]).convert('RGB')\n"
         "worst = max(abs(a - b) for p, q in zip(photo.getdata(), saved.getdata()) for a, b in zip(p, q))\n"
         "sys.exit(0 if worst <= 3 else (print('largest difference', worst) or 1))\n",
         device.hostPath("/var/mobile/Media/DCIM/100APPLE/IMG_0002.JPG").string(), picture},
        &output);
    EXPECT_EQ(compare, 0) << output;

    auto keyboard = buildOneKeyboard(32, device.root());
    ASSERT_TRUE(keyboard);
    const Json& subviews = (*keyboard)["backdrop"]["subviews"];
    ASSERT_EQ(subviews.array().size(), 2u);
    EXPECT_EQ(subviews[1]["class"].string(), "UIImageView");
    EXPECT_EQ(subviews[1]["image"]["width"].number(), 802);
    EXPECT_EQ(subviews[1]["image"]["height"].number(), 675);
}

TEST(ImageEndToEnd, APhotoBeyondTheAlbumsFirstScreenIsReachedByADragAndPicked) {
    TestDevice device(32);
    // Twenty copies of the 640 by 480 IMG_0001.JPG, and the 800 by 600 IMG_0005.PNG once more at the
    // very end: 26 photos in 9 rows of 106 points, below a bar that leaves the album 504 points.
    const std::filesystem::path album = device.hostPath("/var/mobile/Media/DCIM/100APPLE");
    for (int i = 10; i < 30; ++i)
        std::filesystem::copy_file(album / "IMG_0001.JPG", album / ("IMG_00" + std::to_string(i) + ".JPG"));
    std::filesystem::copy_file(album / "IMG_0005.PNG", album / "IMG_0099.PNG");
    std::string output;
    ASSERT_EQ(device.playScript("tap \"Use Image\"\n"
                                "tap \"ChoosePicture\"\n"
                                "drag 160,540 160,80 8\n"
                                "pick \"IMG_0099.PNG\"\n"
                                "tap \"Save\"\n"
                                "expect-alert \"Save Success\"\n",
                                &output),
              0)
        << output;
    // A wide photo is framed whole, so the saved picture has the picked photo's size.
    EXPECT_EQ(pngSize(device.hostPath(kPicturePath)), (std::pair<std::uint32_t, std::uint32_t>{800, 600}));
}

TEST(ImageEndToEnd, SavingWithoutAPictureFolderSaysSaveFailed) {
    TestDevice device(32);
    std::filesystem::remove_all(device.hostPath("/Library/Application Support/Ktint8/backImage"));
    std::string output;
    EXPECT_EQ(device.playScript("tap \"Use Image\"\n"
                                "tap \"ChoosePicture\"\n"
                                "pick \"IMG_0001.JPG\"\n"
                                "tap \"Save\"\n"
                                "expect-alert \"Save Failed\"\n",
                                &output),
              0)
        << output;
}

}  // namespace
}  // namespace kt8::test
