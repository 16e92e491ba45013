/*
 * Sets up a test device with an app's folder and property list, and runs the device program on it.
 * Playing a script writes it to a file under the device's root, builds the command line around
 * that file, and hands this to `runProgram`, whose result is returned.
 */
#include "tests/frontends/FrontEndDevice.h"

#include <fstream>

#include "tests/support/HostProcess.h"

namespace kt8::test {

namespace fs = std::filesystem;

// `folder_` is built from `device_`, so `device_` must stay declared first in the class.
FrontEndDevice::FrontEndDevice(const std::string& model) : device_(32, model), folder_(device_.root() / "test-output") {
    fs::create_directories(folder_);
    fs::create_directories(device_.hostPath("/Applications/FrontEndTest.app"));
    device_.writeFile("/Applications/FrontEndTest.app/Info.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "\t<key>CFBundleDisplayName</key>\n\t<string>FrontEndTest</string>\n"
                      "\t<key>CFBundleExecutable</key>\n\t<string>kt8-frontends-testapp</string>\n"
                      "\t<key>CFBundleIdentifier</key>\n\t<string>org.keytint8.frontendtest</string>\n"
                      "</dict>\n</plist>\n");
}

fs::path FrontEndDevice::writeScript(const std::string& source) const {
    const fs::path file = device_.root() / "test.kt8script";
    // The unnamed stream closes at the end of this statement, so the script is written out before
    // its path is returned. A second script replaces the first.
    std::ofstream(file) << source;
    return file;
}

std::vector<std::string> FrontEndDevice::deviceCommand(const std::vector<std::string>& arguments) const {
    // `env -C` changes the folder before it starts the program, leaving the test's own current
    // folder alone.
    std::vector<std::string> argv = {"/usr/bin/env",   "-C",
                                     folder_.string(), std::string(KT8_BIN_DIR) + "/kt8-device",
                                     "--device",       device_.root().string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

int FrontEndDevice::play(const std::string& source, std::string* output) const {
    return runProgram(deviceCommand({"--open", kFrontEndTestApp, "--script", writeScript(source).string()}), output);
}

}  // namespace kt8::test
