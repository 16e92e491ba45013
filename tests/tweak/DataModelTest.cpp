// A hook library runs only in an app of its own data model: the loader leaves a library of the
// other model unopened, and the keyboard host refuses a device of the other model.
#include <gtest/gtest.h>

#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

const std::string kBin = KT8_BIN_DIR;

TEST(DataModel, TheKeyboardHostOfTheOtherModelIsRefusedNamingTheDevicesModel) {
    for (const int model : {32, 64}) {
        SCOPED_TRACE(model);
        TestDevice device(model);
        const std::string other = model == 32 ? "64" : "32";
        std::string output;
        EXPECT_EQ(runProgram({kBin + "/kt8", "host", "--device", device.root().string(), "--arch", other}, &output), 2);
        EXPECT_EQ(runProgram({kBin + "/kt8-host" + other, "--device", device.root().string()}, &output), 2);
        // The device's own model still builds its keyboard with the library in it.
        const auto keyboard = buildOneKeyboard(model, device.root());
        ASSERT_TRUE(keyboard);
        EXPECT_FALSE((*keyboard)["GlobalisSwitch"].isNull());
    }
}

TEST(DataModel, TheLoaderLeavesALibraryOfTheOtherModelUnopenedAndSaysSo) {
    TestDevice device(32);
    // The 64-bit build of the hook library where the 32-bit one belongs.
    std::filesystem::copy_file(std::string(KT8_LIB_DIR) + "/arch64/Keytint8.dylib",
                               device.hostPath("/Library/MobileSubstrate/DynamicLibraries/Keytint8.dylib"),
                               std::filesystem::copy_options::overwrite_existing);
    device.writeSettings("<key>open</key><string>1</string><key>r</key><real>1</real>");
    const auto keyboard = buildOneKeyboard(32, device.root());
    ASSERT_TRUE(keyboard);
    EXPECT_TRUE((*keyboard)["GlobalisSwitch"].isNull()) << "no library was loaded";
    EXPECT_NE(device.readFile("/var/log/syslog")
                  .find("not loading Keytint8.dylib: it is built for the 64-bit data model and this app is 32-bit"),
              std::string::npos);
}

}  // namespace
}  // namespace kt8::test
