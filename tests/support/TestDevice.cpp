/*
 * Builds a device in a temporary folder with the kt8 program, puts files and libraries into it,
 * and plays scripts on it. Device paths go through hostPath, which places them below root_.
 * Outside programs run through runProgram, and the constructor and writePNG turn a nonzero status
 * into an exception carrying what was printed. The folder lives as long as the object, so
 * processes using it should end first.
 */
#include "tests/support/TestDevice.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/HostProcess.h"

namespace kt8::test {

namespace fs = std::filesystem;

TestDevice::TestDevice(int dataModel, const std::string& model) : dataModel_(dataModel) {
    std::string pattern = (fs::temp_directory_path() / "kt8-device-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
    std::string output;
    const int status = runProgram({std::string(KT8_BIN_DIR) + "/kt8", "device", "create", root_.string(), "--arch",
                                   std::to_string(dataModel), "--model", model},
                                  &output);
    if (status != 0) throw std::runtime_error("kt8 device create failed: " + output);
}

TestDevice::~TestDevice() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path TestDevice::hostPath(const std::string& devicePath) const {
    // The leading slash has to go: joining root_ with an absolute path would drop root_ and name
    // the real file of the machine. "/Library/x" becomes root_/Library/x.
    return root_ / fs::path(devicePath).relative_path();
}

// The folder must already exist; opening a file for writing does not create it.
void TestDevice::writeFile(const std::string& devicePath, const std::string& contents) const {
    std::ofstream(hostPath(devicePath), std::ios::binary) << contents;
}

std::string TestDevice::readFile(const std::string& devicePath) const {
    std::ifstream in(hostPath(devicePath), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// `body` is what goes inside the top dictionary, keys and values as XML. It is inserted as it
// stands, so the caller escapes special characters.
void TestDevice::writeSettings(const std::string& body) const {
    writeFile(
        kSettingsPath,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n" +
            body + "\n</dict>\n</plist>\n");
}

void TestDevice::writePNG(const std::string& devicePath, int width, int height) const {
    // The script writes the PNG by hand with Python's standard modules. Every row is a zero filter
    // byte and then four bytes a pixel, so a row of 2 pixels takes 9 bytes; each chunk's checksum
    // covers its type and data but not its length.
    const std::string script =
        "import struct, sys, zlib\n"
        "w, h, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]\n"
        "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
        "rows = b''.join(b'\\x00' + bytes([200, 40, 90, 255]) * w for _ in range(h))\n"
        "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))\n"
        "png += chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')\n"
        "open(path, 'wb').write(png)\n";
    std::string output;
    if (runProgram(
            {"python3", "-c", script, std::to_string(width), std::to_string(height), hostPath(devicePath).string()},
            &output) != 0)
        throw std::runtime_error("cannot write a PNG: " + output);
}

void TestDevice::installLibrary(const std::string& fixture, const std::string& name) const {
    // Picks the build for this device's data model: 64 reads from fixtures/arch64.
    const fs::path from =
        fs::path(KT8_LIB_DIR) / "fixtures" / ("arch" + std::to_string(dataModel_)) / (fixture + ".dylib");
    fs::copy_file(from, hostPath("/Library/MobileSubstrate/DynamicLibraries") / name,
                  fs::copy_options::overwrite_existing);
}

// Universal fixtures lie directly in the fixtures folder, so the data model plays no part in the
// choice.
void TestDevice::installUniversalLibrary(const std::string& fixture, const std::string& name) const {
    fs::copy_file(fs::path(KT8_LIB_DIR) / "fixtures" / (fixture + ".dylib"),
                  hostPath("/Library/MobileSubstrate/DynamicLibraries") / name, fs::copy_options::overwrite_existing);
}

}  // namespace kt8::test

namespace kt8::test {

int TestDevice::playScript(const std::string& script, std::string* output) const {
    const fs::path file = root_ / "script.kt8";
    // The unnamed stream closes at the end of this statement, so the script is fully written
    // before the program opens it. Each call overwrites the previous script.
    std::ofstream(file) << script;
    return runProgram(
        {std::string(KT8_BIN_DIR) + "/kt8", "settings", "--device", root_.string(), "--script", file.string()}, output);
}

}  // namespace kt8::test
