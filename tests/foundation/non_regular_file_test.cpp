// Whatever lies at a path the platform reads, only a regular file is read: a FIFO, a folder, a
// device or a dangling link answers "missing" at once, where a FIFO used to block its reader for
// good. A regular file reached through a symbolic link is still read.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/RegularFile.h"
#include "platform/graphics/image_decode.h"
#include "platform/graphics/png_codec.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/PlatformTest.h"
#include "tests/support/NonRegularFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSettings = "/var/mobile/Library/Preferences/com.duskfox.ktint8.plist";
constexpr const char* kPicture = "/Library/Application Support/Ktint8/backImage/backimage.png";
constexpr const char* kSettingsXML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>image_open</key>"
    "<string>1</string></dict></plist>\n";

using kt8::test::NonRegularKind;
const auto& kKinds = kt8::test::kNonRegularKinds;

class NonRegularFileTest : public platform_test::DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        settingsFile = prepareFolderFor(kSettings);
        pictureFile = prepareFolderFor(kPicture);
        aside = root() / "aside";
        fs::create_directory(aside);
        // A reader that blocks ends the test with a failure instead of hanging the run.
        ::alarm(120);
    }
    void TearDown() override {
        ::alarm(0);
        DeviceRootTest::TearDown();
    }

    // Each kind in turn at `path`, with `check` run on it; the path is emptied again after each.
    void forEachKindAt(const fs::path& path, const std::function<void()>& check) {
        for (const NonRegularKind& kind : kKinds) {
            SCOPED_TRACE(kind.name);
            kind.make(path, aside);
            check();
            fs::remove_all(path);
            fs::remove_all(aside);
            fs::create_directory(aside);
        }
    }

    fs::path settingsFile;
    fs::path pictureFile;
    fs::path aside;
    NSAutoreleasePool pool;
};

std::vector<std::uint8_t> smallPNG() {
    auto bitmap = kt8::gfx::Bitmap::create(4, 3);
    return kt8::gfx::encodePNG(*bitmap);
}

}  // namespace

TEST_F(NonRegularFileTest, TheSettingsReadAsMissing) {
    forEachKindAt(settingsFile, [&] {
        std::string contents;
        EXPECT_EQ(kt8::openRegularFile(settingsFile), -1);
        EXPECT_FALSE(kt8::readWholeFile(settingsFile, 1 << 20, contents));
        EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(NSString::stringWithUTF8String(kSettings)), nullptr);
        EXPECT_EQ(NSMutableDictionary::alloc()->initWithContentsOfFile(NSString::stringWithUTF8String(kSettings)),
                  nullptr);
    });
}

TEST_F(NonRegularFileTest, ThePictureReadsAsMissing) {
    forEachKindAt(pictureFile, [&] {
        EXPECT_EQ(kt8::openRegularFileStream(pictureFile), nullptr);
        EXPECT_FALSE(kt8::gfx::decodeImageFile(pictureFile));
        kt8::gfx::PNGDecodeError why = kt8::gfx::PNGDecodeError::TooLarge;
        EXPECT_FALSE(kt8::gfx::decodePNGFile(pictureFile, &why));
        EXPECT_EQ(why, kt8::gfx::PNGDecodeError::NotDecodable);
        EXPECT_EQ(UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(kPicture)), nullptr);
    });
}

TEST_F(NonRegularFileTest, ARegularFileThroughALinkIsRead) {
    platform_test::writeFile(aside / "settings.plist", kSettingsXML);
    const std::vector<std::uint8_t> png = smallPNG();
    platform_test::writeFile(aside / "picture.png",
                             std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    // Relative, as links that stay inside a device are: an absolute one leads out of it.
    fs::create_symlink((aside / "settings.plist").lexically_relative(settingsFile.parent_path()), settingsFile);
    fs::create_symlink((aside / "picture.png").lexically_relative(pictureFile.parent_path()), pictureFile);

    const NSDictionary* settings =
        NSDictionary::dictionaryWithContentsOfFile(NSString::stringWithUTF8String(kSettings));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->count(), 1u);
    const UIImage* picture = UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(kPicture));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size().width, 4);
    EXPECT_EQ(picture->size().height, 3);
    const auto decoded = kt8::gfx::decodePNGFile(pictureFile);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 4);
}
