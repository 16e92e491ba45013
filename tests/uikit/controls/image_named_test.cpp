/*
 * Looks up bundled images by name against real PNG files. Each test gets a device root of its own
 * in the temporary directory, made current in SetUp and replaced by the previous one in TearDown
 * before the folder is deleted. The pictures differ in pixel width, which tells the tests which
 * file was picked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/png_codec.h"
#include "platform/uikit/UIImage.h"

namespace {

// A bundle in a device root of its own holding "tab.png" (4×4), "tab@2x.png" (8×8) and "plain.png" (6×6).
class ImageNamed : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = kt8::deviceRoot();
        // The test name and KT8_DATA_MODEL in the folder name keep tests and builds that run at
        // the same time out of each other's files.
        root_ = std::filesystem::temp_directory_path() /
                ("kt8-image-named-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(KT8_DATA_MODEL));
        // Clears what a run that ended before its TearDown may have left.
        std::filesystem::remove_all(root_);
        // Has to come before the writePNG calls, which turn bundle paths into host paths through
        // the current root.
        kt8::setDeviceRoot(root_);
        NSBundle::setMainBundlePath("/Applications/Test.app");
        writePNG("tab.png", 4);
        writePNG("tab@2x.png", 8);
        writePNG("plain.png", 6);
    }
    void TearDown() override {
        kt8::setDeviceRoot(previousRoot_);
        std::filesystem::remove_all(root_);
    }

    void writePNG(const std::string& name, int side) const {
        const std::filesystem::path file = kt8::hostPathFor("/Applications/Test.app/" + name);
        std::filesystem::create_directories(file.parent_path());
        const auto bitmap = kt8::gfx::Bitmap::create(side, side);
        const std::vector<std::uint8_t> bytes = kt8::gfx::encodePNG(*bitmap);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test reads the file.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    std::filesystem::path root_, previousRoot_;
};

TEST_F(ImageNamed, FindsTheFileWithOrWithoutItsExtension) {
    for (NSString* name : {"plain.png"_ns, "plain"_ns}) {
        const UIImage* image = UIImage::imageNamed(name);
        ASSERT_NE(image, nullptr) << name->string();
        EXPECT_EQ(image->size(), CGSizeMake(6, 6));
    }
}

TEST_F(ImageNamed, PrefersTheDoubleScaleFileOnADoubleScaleScreen) {
    const UIImage* image = UIImage::imageNamed("tab.png"_ns);
    ASSERT_NE(image, nullptr);
    // Eight pixels at scale 2 make 4 points, the same size as "tab.png" at scale 1, so only the
    // scale and the pixel width prove which file was used.
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), CGSizeMake(4, 4));
    EXPECT_EQ(image->CGImage()->width(), 8);
}

TEST_F(ImageNamed, AnswersNothingForAMissingOrUnnamedFile) {
    EXPECT_EQ(UIImage::imageNamed("missing.png"_ns), nullptr);
    // "plain.png" exists, but an extension that was given is not swapped for another.
    EXPECT_EQ(UIImage::imageNamed("plain.jpg"_ns), nullptr);
    // Followed as a path this would lead back to the existing "plain.png", so the null shows that
    // a name cannot climb out of the bundle.
    EXPECT_EQ(UIImage::imageNamed("../Test.app/plain.png"_ns), nullptr);
    EXPECT_EQ(UIImage::imageNamed(""_ns), nullptr);
    EXPECT_EQ(UIImage::imageNamed(nullptr), nullptr);
}

}  // namespace
