#pragma once
// A fresh device root in a temporary folder, laid out by `kt8 device create`, removed at the end.
#include <filesystem>
#include <string>

namespace kt8::test {

class TestDevice {
public:
    explicit TestDevice(int dataModel = 64, const std::string& model = "phone");
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    const std::filesystem::path& root() const { return root_; }
    int dataModel() const { return dataModel_; }
    std::filesystem::path hostPath(const std::string& devicePath) const;

    void writeFile(const std::string& devicePath, const std::string& contents) const;
    std::string readFile(const std::string& devicePath) const;
    // The settings file as an XML property list whose dictionary holds `body` (key/value elements).
    void writeSettings(const std::string& body) const;
    // A solid-colour PNG made by Python's zlib, independent of the platform's own encoder.
    void writePNG(const std::string& devicePath, int width, int height) const;
    // Copies a test library of this device's data model into the loader folder under `name`.
    void installLibrary(const std::string& fixture, const std::string& name) const;
    // Copies the universal build of a test library, for apps of either data model, the same way.
    void installUniversalLibrary(const std::string& fixture, const std::string& name) const;
    // Plays a script in the settings app on this device; the exit status, and what it printed.
    int playScript(const std::string& script, std::string* output) const;

private:
    std::filesystem::path root_;
    int dataModel_;
};

inline constexpr const char* kSettingsPath = "/var/mobile/Library/Preferences/com.duskfox.ktint8.plist";
inline constexpr const char* kPicturePath = "/Library/Application Support/Ktint8/backImage/backimage.png";

}  // namespace kt8::test
