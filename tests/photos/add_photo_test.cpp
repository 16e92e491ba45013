// `kt8 device add-photo`: only pictures get in, under their own name or a numbered one, and
// nothing already in the album is ever replaced.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "tests/photos/photo_files.h"
#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace {

namespace fs = std::filesystem;

// A path as the device sees it; album() turns it into the matching folder on the host through
// hostPath.
constexpr const char* kAlbum = "/var/mobile/Media/DCIM/100APPLE";

class AddPhoto : public ::testing::Test {
protected:
    // Runs the built kt8 program as a separate process against this fixture's device, so argument
    // parsing and exit status are tested too. A result of 0 means success; callers that don't need
    // the printed text leave `output` null.
    int addPhoto(const fs::path& file, std::string* output = nullptr) {
        return kt8::test::runProgram({std::string(KT8_BIN_DIR) + "/kt8", "device", "add-photo", file.string(),
                                      "--device", device.root().string()},
                                     output);
    }
    fs::path album() const { return device.hostPath(kAlbum); }
    // Holds names alone: comparing two of these sets shows files added or removed, but not a file
    // whose bytes changed.
    std::set<std::string> albumNames() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(album())) names.insert(entry.path().filename().string());
        return names;
    }
    fs::path write(const std::string& name, const std::string& contents) {
        const fs::path file = outside / name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the child process opens the file.
        std::ofstream(file, std::ios::binary) << contents;
        return file;
    }
    fs::path writePicture(const std::string& name, std::uint32_t colour) {
        const fs::path file = outside / name;
        EXPECT_TRUE(photos_test::writeRGBPNG(file, 8, 6, [colour](int, int) { return colour; }));
        return file;
    }
    static std::string contentsOf(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Initialisation follows declaration order: `outside` needs the device's root, and `made`
    // needs `outside`. Reordering these members would use one before it exists.
    kt8::test::TestDevice device{32};
    fs::path outside = device.root() / "outside";
    bool made = fs::create_directory(outside);
};

TEST_F(AddPhoto, RefusesWhatIsNotAPictureAndLeavesTheAlbumAlone) {
    const std::string png = contentsOf(writePicture("whole.png", 0x336699));
    // The last two cases begin like real pictures: cut.png keeps the PNG signature but half the
    // data, and fake.jpg has JPEG opening bytes followed by zeros. A check of the first bytes
    // alone would let both in.
    const struct {
        const char* name;
        std::string contents;
    } cases[] = {
        {"notes.png", "just some text, not a picture"},
        {"empty.jpg", ""},
        {"cut.png", png.substr(0, png.size() / 2)},
        {"fake.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, '\0')},
    };
    const auto before = albumNames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        EXPECT_NE(addPhoto(write(c.name, c.contents), &output), 0);
        EXPECT_NE(output.find("not a PNG or JPEG"), std::string::npos) << output;
    }
    std::string output;
    // The source doesn't exist here, so just the failure is required, not the wording used for
    // unreadable pictures.
    EXPECT_NE(addPhoto(outside / "missing.png", &output), 0);
    EXPECT_EQ(albumNames(), before);
}

TEST_F(AddPhoto, CopiesUnderItsOwnNameAndNumbersACollisionWithoutOverwriting) {
    const std::string red = contentsOf(writePicture("beach.png", 0xFF0000));
    ASSERT_EQ(addPhoto(outside / "beach.png"), 0);
    ASSERT_EQ(contentsOf(album() / "beach.png"), red);

    // Another picture of the same name, added twice.
    const std::string green = contentsOf(writePicture("beach.png", 0x00FF00));
    // The second writePicture replaced outside/beach.png. Unless its bytes differ from the first,
    // the checks below couldn't tell a kept file from an overwritten one.
    ASSERT_NE(green, red);
    ASSERT_EQ(addPhoto(outside / "beach.png"), 0);
    ASSERT_EQ(addPhoto(outside / "beach.png"), 0);
    EXPECT_EQ(contentsOf(album() / "beach.png"), red);
    EXPECT_EQ(contentsOf(album() / "beach-2.png"), green);
    EXPECT_EQ(contentsOf(album() / "beach-3.png"), green);

    // A sample photo added again lands beside itself.
    const std::string sample = contentsOf(album() / "IMG_0001.JPG");
    // Identical bytes are still numbered, not skipped as a duplicate.
    ASSERT_EQ(addPhoto(write("IMG_0001.JPG", sample)), 0);
    EXPECT_EQ(contentsOf(album() / "IMG_0001.JPG"), sample);
    EXPECT_EQ(contentsOf(album() / "IMG_0001-2.JPG"), sample);
}

TEST_F(AddPhoto, ANameWithoutAPictureExtensionGetsTheOneItsContentCallsFor) {
    ASSERT_EQ(addPhoto(writePicture("scan", 0x808080)), 0);
    EXPECT_TRUE(fs::exists(album() / "scan.png"));
}

}  // namespace
