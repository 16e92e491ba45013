// A photo picked from the album, framed with a pinch and a drag, saved and turned on, reaching the
// next keyboard a host app builds on the same device.
#include <gtest/gtest.h>

#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

TEST(ImageEndToEnd, AFramedPhotoBecomesTheKeyboardsBackground) {
    TestDevice device(32);
    // IMG_0002.JPG is stored turned, with EXIF orientation 6; upright it is 1200 by 1600. The crop
    // view is (0, 130, 320, 270) under the translucent bar, so its centre is (160, 265).
    const std::string script = "tap \"Use Image\"\n"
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
    ASSERT_EQ(runProgram({"/usr/bin/python3", "-c",
                          "import struct,sys; d=open(sys.argv[1],'rb').read(); w,h=struct.unpack('>II',d[16:24]); "
                          "sys.exit(0 if (w,h)==(802,675) else (print(w,h) or 1))",
                          picture},
                         &output),
              0)
        << "saved size " << output;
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
