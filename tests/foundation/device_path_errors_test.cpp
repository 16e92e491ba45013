// What an app is told about a failed write names the device's files as the app knows them, never
// the host folder the device lives in.
#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "tests/support/PlatformTest.h"

namespace {

namespace fs = std::filesystem;

using DevicePathErrorsTest = platform_test::DeviceRootTest;

}  // namespace

TEST_F(DevicePathErrorsTest, AFailedWriteOfADeviceFileNamesDevicePaths) {
    NSAutoreleasePool pool;
    // A file stands where the settings folder should be, so nothing can be made in it.
    fs::create_directories(root() / "var/mobile/Library");
    platform_test::writeFile(root() / "var/mobile/Library/Preferences", "not a folder");
    NSMutableDictionary* settings = NSMutableDictionary::dictionary();
    settings->setObject("1"_ns, "open"_ns);
    const NSData* data = NSData::dataWithBytes({1, 2, 3});
    const NSString* path = "/var/mobile/Library/Preferences/com.duskfox.ktint8.plist"_ns;

    std::string dictionaryError;
    std::string dataError;
    EXPECT_FALSE(settings->writeToFile(path, &dictionaryError));
    EXPECT_FALSE(data->writeToFile(path, &dataError));
    for (const std::string& error : {dictionaryError, dataError}) {
        EXPECT_NE(error.find("/var/mobile/Library/Preferences"), std::string::npos) << error;
        EXPECT_EQ(error.find(root().string()), std::string::npos) << error;
    }

    // A host tool writing the same host file is told the host path.
    const auto hostWrite = kt8::atomicWriteFile(kt8::hostPathFor(path->string()), std::span<const std::uint8_t>());
    ASSERT_FALSE(hostWrite);
    EXPECT_NE(hostWrite.error().find(root().string()), std::string::npos) << hostWrite.error();
}
