// The device root is a jail: a link inside the device that leads outside it is never followed by
// the platform, whatever it does there (log, save the settings, read the picture, list the album,
// make folders); the refusal is one log line that names the device path, and the file outside is
// untouched. A link that stays inside the device works as on the device.
#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/SystemLog.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/PlatformTest.h"
#include "tests/support/ResultAssertions.h"

namespace {

namespace fs = std::filesystem;

// Plants symbolic links in the device that lead to a folder beside the root, runs platform
// operations through them and checks that the outside stays as it was. The fixture makes the
// outside file and folder, linkAt() puts a link at a device path, and outsideState() turns what
// lies outside into a string that can be compared before and after. The table-driven test also
// collects log lines through a SystemLogObserver to find the refusal. The remaining tests cover
// the error text an app gets, a file written over a link, and relative links that stay inside.
constexpr const char* kSettings = "/var/mobile/Library/Preferences/com.duskfox.ktint8.plist";
constexpr const char* kPreferences = "/var/mobile/Library/Preferences";
constexpr const char* kPicture = "/Library/Application Support/Ktint8/backImage/backimage.png";
constexpr const char* kOutsideText = "whoever runs the device owns this\n";

class DeviceJailTest : public platform_test::DeviceRootTest {
protected:
    void SetUp() override {
        // The base goes first because the next line already needs root().
        DeviceRootTest::SetUp();
        // A sibling of the root whose path begins with the root's own text: for a root /tmp/r it
        // is /tmp/r-outside. A jail check that compared plain string prefixes would take it for
        // the inside.
        outside = root().string() + "-outside";
        fs::create_directories(outside / "folder");
        platform_test::writeFile(outside / "file", kOutsideText);
    }
    void TearDown() override {
        // The folder lies beside the root, not under it, so the fixture removes it itself.
        fs::remove_all(outside);
        DeviceRootTest::TearDown();
    }

    // Makes `devicePath` a link to `target` in place of whatever was there, its folders made first.
    void linkAt(const std::string& devicePath, const fs::path& target) const {
        const fs::path link = prepareFolderFor(devicePath);
        // Clears the name, since create_symlink() fails when something is already there. If that
        // is a link, remove_all() deletes the link and leaves its target alone.
        fs::remove_all(link);
        fs::create_symlink(target, link);
    }

    // What lies outside, as text: the file's contents and the folder's names.
    std::string outsideState() const {
        std::string state = platform_test::readFile(outside / "file");
        // Names are added to the file's text, so a file created in or removed from the folder
        // changes the string just as a changed outside file does.
        for (const auto& entry : fs::directory_iterator(outside / "folder")) state += "|" + entry.path().string();
        return state;
    }

    fs::path outside;
    // As a member it spans the whole test body, including helpers such as saveSettings() that make
    // autoreleased objects without a pool of their own.
    NSAutoreleasePool pool;
};

// Saves a one-key dictionary to the settings path and turns the BOOL result into a bool. The
// caller needs a pool in place.
bool saveSettings() {
    NSMutableDictionary* settings = NSMutableDictionary::dictionary();
    settings->setObject("1"_ns, "image_open"_ns);
    return settings->writeToFile(NSString::stringWithUTF8String(kSettings), YES) == YES;
}

TEST_F(DeviceJailTest, ALinkThatLeadsOutsideIsRefusedWithALineNamingTheDevicePath) {
    const fs::path file = "file", folder = "folder";
    const struct {
        const char* what;
        std::string linkAt;
        fs::path target;  // under the outside folder; relative to it when `climbs`
        bool climbs;      // a relative link whose ".." leads above the root
        std::function<void()> act;
    } cases[] = {
        {"the log appended to", kt8::kSystemLogPath, file, false,
         [] { kt8::writeSystemLogLine("a line of the device"); }},
        {"the settings saved into a linked folder", kPreferences, folder, false, [] { EXPECT_FALSE(saveSettings()); }},
        {"the same through a relative link that climbs out", kPreferences, folder, true,
         [] { EXPECT_FALSE(saveSettings()); }},
        {"the settings read", kSettings, file, false,
         [] {
             EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(NSString::stringWithUTF8String(kSettings)), nullptr);
             // The outside file does exist, so a check that followed the link would answer true.
             EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(NSString::stringWithUTF8String(kSettings)));
         }},
        {"the keyboard's picture read", kPicture, file, false,
         [] { EXPECT_EQ(UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(kPicture)), nullptr); }},
        {"the album listed", kt8::kSavedPhotosFolder, folder, false,
         [] { EXPECT_FALSE(kt8::DeviceFiles::current().list(kt8::kSavedPhotosFolder)); }},
        {"folders made under a linked folder", kPreferences, folder, false,
         [] { EXPECT_FALSE(kt8::DeviceFiles::current().makeFolders(std::string(kPreferences) + "/deeper")); }},
        {"a file removed under a linked folder", kPreferences, folder, false,
         [] { EXPECT_FALSE(kt8::DeviceFiles::current().remove(std::string(kPreferences) + "/kept")); }},
    };
    // Gives the removal case something to delete: if the link were followed, "kept" would vanish
    // from outsideState().
    platform_test::writeFile(outside / "folder" / "kept", "kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = outsideState();
        const fs::path linkFolder = kt8::hostPathFor(c.linkAt).parent_path();
        // A relative link is resolved from the folder that holds it. With root /tmp/r and the link
        // in /tmp/r/var/mobile/Library, the climbing target is ../../../../r-outside/folder: three
        // steps reach the root and the fourth leaves it.
        const fs::path target = c.climbs ? outside.lexically_relative(linkFolder) / c.target : outside / c.target;
        linkAt(c.linkAt, target);
        std::vector<std::string> lines;
        {
            // The observer lives only in this block, so nothing logged while the link is planted
            // or removed is counted.
            kt8::SystemLogObserver observer([&](const std::string& line) { lines.push_back(line); });
            c.act();
        }
        EXPECT_EQ(outsideState(), before);
        std::size_t refusals = 0;
        for (const std::string& line : lines) {
            // Looks for the start of the refusal, so a line naming a path below the link, such as
            // Preferences/deeper, counts as well.
            if (line.find("refused " + c.linkAt) == std::string::npos) continue;
            ++refusals;
            // The refusal may name the device path but not the host folder that the root stands
            // for.
            EXPECT_EQ(line.find(root().string()), std::string::npos) << line;
        }
        // At least one rather than exactly one, because an action may touch the link more than
        // once: the settings case both loads the file and asks whether it exists.
        EXPECT_GE(refusals, 1u) << "no refusal among " << lines.size() << " lines";
        // Removes the link, not its target. If the link at the Preferences folder stayed, the
        // later case that plants a link at the settings file, inside that folder, would be working
        // through it.
        fs::remove(kt8::hostPathFor(c.linkAt));
    }
}

TEST_F(DeviceJailTest, ASaveRefusedTellsTheAppTheDevicePath) {
    linkAt(kPreferences, outside / "folder");
    std::string error;
    NSMutableDictionary* settings = NSMutableDictionary::dictionary();
    settings->setObject("1"_ns, "color_open"_ns);
    // The folder in the path is the link here, not the file, so the save is refused and the reason
    // comes back as text.
    EXPECT_FALSE(settings->writeToFile(NSString::stringWithUTF8String(kSettings), &error));
    EXPECT_NE(error.find(kPreferences), std::string::npos) << error;
    // The outside path starts with the root's text, so this check would catch either host path in
    // the message.
    EXPECT_EQ(error.find(root().string()), std::string::npos) << error;
    EXPECT_EQ(error.find(outside.string()), std::string::npos) << error;
}

// Contrast with the linked folder above: when the link is the last part of the path, a whole-file
// write takes over its name instead of being refused. The outside file keeps its text and the
// device path ends up as an ordinary file.
TEST_F(DeviceJailTest, AFileWrittenOverALinkReplacesTheLinkAndNeverWritesThroughIt) {
    linkAt(kPicture, outside / "file");
    const NSData* data = NSData::dataWithBytes({'n', 'e', 'w'});
    EXPECT_EQ(data->writeToFile(NSString::stringWithUTF8String(kPicture), YES), YES);
    EXPECT_EQ(platform_test::readFile(outside / "file"), kOutsideText);
    // is_symlink() looks at the entry itself without following it, so it can tell a replaced link
    // from one that was written through.
    EXPECT_FALSE(fs::is_symlink(kt8::hostPathFor(kPicture)));
    EXPECT_EQ(platform_test::readFile(kt8::hostPathFor(kPicture)), "new");
}

TEST_F(DeviceJailTest, RelativeLinksThatStayInsideWorkForReadingAndWriting) {
    // The settings folder and the log live elsewhere in the device, linked from where apps look.
    fs::create_directories(root() / "shared/prefs");
    fs::create_directories(root() / "shared/log");
    // Counted from the link's own folder, var/mobile/Library: three steps up reach the root, then
    // the path goes down to shared/prefs.
    linkAt(kPreferences, "../../../shared/prefs");
    // Only the folder shared/log exists so far, so the link points at a file that isn't there yet,
    // and the first log line has to create it through the link.
    linkAt(kt8::kSystemLogPath, "../../shared/log/device.log");

    ASSERT_TRUE(saveSettings());
    // Looks at the real location, which shows that the save went through the linked folder and
    // didn't replace it.
    EXPECT_TRUE(fs::is_regular_file(root() / "shared/prefs/com.duskfox.ktint8.plist"));
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(NSString::stringWithUTF8String(kSettings)));
    const NSDictionary* read = NSDictionary::dictionaryWithContentsOfFile(NSString::stringWithUTF8String(kSettings));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->count(), 1u);
    // Neither "a" nor "b" exists, so both levels have to be made beyond the link.
    EXPECT_TRUE(kt8::test::succeeded(kt8::DeviceFiles::current().makeFolders(std::string(kPreferences) + "/a/b")));
    EXPECT_TRUE(fs::is_directory(root() / "shared/prefs/a/b"));

    kt8::writeSystemLogLine("kept inside the device");
    EXPECT_NE(platform_test::readFile(root() / "shared/log/device.log").find("kept inside the device"),
              std::string::npos);
}

}  // namespace
