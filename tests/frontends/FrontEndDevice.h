#pragma once
// A test device with the front-end test app installed as "FrontEndTest", and the device process
// started on it from a folder of the test's own, where a script's screenshots and dumps land.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestDevice.h"

namespace kt8::test {

inline constexpr const char* kFrontEndTestApp = "FrontEndTest";

class FrontEndDevice {
public:
    // A device of the settings app's data model.
    explicit FrontEndDevice(const std::string& model = "phone");
    FrontEndDevice(const FrontEndDevice&) = delete;
    FrontEndDevice& operator=(const FrontEndDevice&) = delete;

    const TestDevice& device() const { return device_; }
    // The device process's current folder.
    const std::filesystem::path& folder() const { return folder_; }

    std::filesystem::path writeScript(const std::string& source) const;
    // kt8-device on this device with `arguments` after --device; started in `folder()` with
    // these words, as `runProgram` takes them.
    std::vector<std::string> deviceCommand(const std::vector<std::string>& arguments) const;
    // Plays `source` headless with the test app in front; the exit status, and what it printed.
    int play(const std::string& source, std::string* output) const;

private:
    TestDevice device_;
    std::filesystem::path folder_;
};

}  // namespace kt8::test
