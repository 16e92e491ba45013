// Device paths map into the device root and never out of it.
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/PlatformTest.h"

using DeviceRootPaths = platform_test::DeviceRootTest;

// Checks how device paths map to host paths, then that NSFileManager looks files up through the
// same root. In the mapping, ".." drops the part before it and does nothing at the root, so
// "/var/../../../tmp" ends as "tmp". Single dots and repeated or trailing slashes disappear, while
// "..." is an ordinary name. The table compares exact results and separately checks that none of
// them climbs out.
TEST_F(DeviceRootPaths, StayInsideTheRoot) {
    const struct {
        const char* devicePath;
        const char* inRoot;
    } cases[] = {
        {"/var/mobile/Library/Preferences/x.plist", "var/mobile/Library/Preferences/x.plist"},
        {"/../../etc/passwd", "etc/passwd"},
        {"../../../../etc/passwd", "etc/passwd"},
        {"/var/../../../tmp", "tmp"},
        {"a/./b", "a/b"},
        {"//a///b/", "a/b"},
        {"/a/b/../c/.", "a/c"},
        {"/..", ""},
        {"", ""},
        {"/...", "..."},
    };
    for (const auto& c : cases) {
        const std::filesystem::path host = kt8::hostPathFor(c.devicePath);
        // An empty expectation means the root itself. Appending an empty part would add a trailing
        // slash, and the paths would no longer compare equal.
        EXPECT_EQ(host, *c.inRoot ? root() / c.inRoot : root()) << c.devicePath;
        // Measured from the root, a path that had escaped would begin with "..".
        const std::filesystem::path relative = host.lexically_relative(root());
        EXPECT_TRUE(relative.empty() || *relative.begin() != "..") << c.devicePath;
    }
}

TEST_F(DeviceRootPaths, FileManagerLooksInsideTheRoot) {
    platform_test::writeFile(prepareFolderFor("/var/mobile/present"), "x");
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath("/var/mobile/present"_ns));
    // The same file by a roundabout path: "/var/.." falls away before the lookup.
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath("/var/../var/mobile/present"_ns));
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath("/var/mobile/absent"_ns));
    // A null path counts as a file that doesn't exist.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(nullptr));
}
