// The hook library as devices install it: one universal file, from which each app takes the build
// of its own data model, on a device of either model; and a universal library that cannot serve
// an app is refused in one line naming it and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "platform/foundation/UniversalLibrary.h"
#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string kLibraryFolder = "/Library/MobileSubstrate/DynamicLibraries";

Bytes readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// A build of the hook library as the build leaves it, before it goes into the universal file.
Bytes hookLibraryBuild(int dataModel) {
    return readBytes(fs::path(KT8_LIB_DIR) / ("arch" + std::to_string(dataModel)) / "Keytint8.dylib");
}

Bytes universalOf(int dataModel, const Bytes& build) {
    const std::vector<UniversalBuild> builds = {{dataModel, build}};
    auto file = writeUniversalLibrary(builds);
    if (!file) ADD_FAILURE() << file.error();
    return file ? *file : Bytes{};
}

std::vector<std::string> logLinesMatching(const TestDevice& device, const std::string& pattern) {
    const std::regex wanted(pattern);
    std::istringstream log(device.readFile("/var/log/syslog"));
    std::vector<std::string> found;
    for (std::string line; std::getline(log, line);)
        if (std::regex_search(line, wanted)) found.push_back(line);
    return found;
}

TEST(UniversalHookLibrary, DevicesOfEitherModelInstallOneFileHoldingBothBuilds) {
    for (const int model : {32, 64}) {
        SCOPED_TRACE(model);
        TestDevice device(model);
        const std::string installed = device.readFile(kLibraryFolder + "/Keytint8.dylib");
        const auto builds = readUniversalLibrary(bytesOf(installed));
        ASSERT_TRUE(builds) << builds.error();
        ASSERT_EQ(builds->size(), 2u);
        for (const int buildModel : {32, 64}) {
            const UniversalBuild* build = buildFor(*builds, buildModel);
            ASSERT_NE(build, nullptr) << buildModel;
            EXPECT_TRUE(std::ranges::equal(build->bytes, hookLibraryBuild(buildModel))) << buildModel;
        }
    }
}

// The settings app is 32-bit; the 64-bit app is Notes64, put on both devices under a bundle of its
// own. So on either device one of the two is of the other data model than the device's. The probe
// is universal too: that it runs at all shows that two libraries opened from memory one after the
// other are each themselves.
TEST(UniversalHookLibrary, AppsOfEitherModelLoadTheirBuildOnDevicesOfEither) {
    for (const int model : {32, 64}) {
        SCOPED_TRACE(model);
        TestDevice device(model);
        fs::create_directories(device.hostPath("/Applications/Notes64.app"));
        device.writeFile("/Applications/Notes64.app/Info.plist",
                         "<plist version=\"1.0\"><dict>"
                         "<key>CFBundleDisplayName</key><string>Notes 64</string>"
                         "<key>CFBundleExecutable</key><string>Notes64</string>"
                         "<key>CFBundleIdentifier</key><string>org.keytint8.test.notes64</string>"
                         "</dict></plist>");
        device.installUniversalLibrary("GlobalisProbe", "Probe.dylib");
        const fs::path script = device.root() / "open-notes.kt8";
        std::ofstream(script) << "open \"Notes 64\"\nwait\n";

        std::string output;
        ASSERT_EQ(runProgram({std::string(KT8_BIN_DIR) + "/kt8", "run", "--device", device.root().string(), "--script",
                              script.string()},
                             &output),
                  0)
            << output;
        EXPECT_EQ(logLinesMatching(device, "Substrate:"), std::vector<std::string>{});
        EXPECT_EQ(logLinesMatching(device, "probe: no GlobalisSwitch"), std::vector<std::string>{});
        const std::string fromMemory = "probe: GlobalisSwitch is in /proc/self/fd/[0-9]+ of ";
        EXPECT_EQ(logLinesMatching(device, fromMemory + "Keytint8Settings, a 32-bit app$").size(), 1u);
        EXPECT_EQ(logLinesMatching(device, fromMemory + "Notes64, a 64-bit app$").size(), 1u);
    }
}

TEST(UniversalHookLibrary, AUniversalLibraryThatCannotServeTheAppIsRefusedInOneLine) {
    const Bytes whole = readBytes(fs::path(KT8_LIB_DIR) / "Keytint8.dylib");
    for (const int model : {32, 64}) {
        SCOPED_TRACE(model);
        const int other = model == 32 ? 64 : 32;
        const std::string app = std::to_string(model) + "-bit", otherModel = std::to_string(other) + "-bit";
        const Bytes otherBuild = hookLibraryBuild(other);
        struct Case {
            std::string name;
            Bytes file;
            std::string why;
        };
        const Case cases[] = {
            {"only the other model's build", universalOf(other, otherBuild),
             "it holds only a " + otherModel + " build and this app is " + app},
            {"cut short by a byte", Bytes(whole.begin(), whole.end() - 1),
             "it is a damaged universal library: build 2 runs past the end of the file"},
            {"the other model's build under this model", universalOf(model, otherBuild),
             "it is a damaged universal library: its " + app + " build is linked for the " + otherModel +
                 " data model"},
        };
        TestDevice device(model);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            device.writeFile("/var/log/syslog", "");
            device.writeFile(kLibraryFolder + "/Keytint8.dylib", std::string(c.file.begin(), c.file.end()));
            const auto keyboard = buildOneKeyboard(model, device.root());
            ASSERT_TRUE(keyboard);
            EXPECT_TRUE((*keyboard)["GlobalisSwitch"].isNull()) << "the hook library was loaded";
            const auto refusals = logLinesMatching(device, "Substrate:");
            ASSERT_EQ(refusals.size(), 1u);
            EXPECT_NE(refusals[0].find("Substrate: not loading Keytint8.dylib: " + c.why), std::string::npos)
                << refusals[0];
        }
    }
}

}  // namespace
}  // namespace kt8::test
