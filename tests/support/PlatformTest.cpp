/*
 * Gives tests throwaway classes and a temporary device root, and moves bytes to and from files and
 * a Python script. DeviceRootTest swaps the process-wide device root in SetUp and puts the old one
 * back in TearDown, so paths mapped in between land in the test's own folder.
 */
#include "tests/support/PlatformTest.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "platform/foundation/DeviceRoot.h"

namespace platform_test {

// The counter is shared by all stems: "Base" and then "Heir" give TestBase1 and TestHeir2. It is
// not locked, so call this from one thread at a time.
std::string uniqueClassName(std::string_view stem) {
    static int serial = 0;
    return "Test" + std::string(stem) + std::to_string(++serial);
}

Class freshClass(std::string_view stem, Class superclass) {
    const std::string name = uniqueClassName(stem);
    Class cls = objc_allocateClassPair(superclass ? superclass : NSObject::classObject(), name.c_str());
    objc_registerClassPair(cls);
    return cls;
}

Ref<NSObject> instanceOf(Class cls) { return adopt(class_createInstance(cls)); }

void DeviceRootTest::SetUp() {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a string of our own, and
    // afterwards it is the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "kt8-device-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    previousRoot_ = kt8::deviceRoot();
    kt8::setDeviceRoot(root_);
}

void DeviceRootTest::TearDown() {
    // The old root returns before the folder is deleted, so the process is never left pointing at
    // a removed one.
    kt8::setDeviceRoot(previousRoot_);
    std::filesystem::remove_all(root_);
}

std::filesystem::path DeviceRootTest::prepareFolderFor(std::string_view devicePath) const {
    std::filesystem::path host = kt8::hostPathFor(devicePath);
    std::filesystem::create_directories(host.parent_path());
    return host;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void writeFile(const std::filesystem::path& path, std::string_view contents) {
    std::ofstream(path, std::ios::binary).write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::string runPlistlib(const std::string& arguments) {
    // The arguments reach the shell as they are, so the caller must quote paths that hold spaces.
    const std::string command = std::string("python3 ") + PLISTLIB_PROBE + " " + arguments;
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return output;
}

}  // namespace platform_test
