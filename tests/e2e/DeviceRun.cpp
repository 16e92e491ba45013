/*
 * Runs the built kt8 through a shell that changes folder first; a script reaches it as a file in
 * the device's root.
 */
#include "tests/e2e/DeviceRun.h"

#include <fstream>

#include "tests/support/HostProcess.h"

namespace kt8::test {

int runKt8From(const std::filesystem::path& folder, const std::vector<std::string>& args, std::string* output) {
    const std::string kt8 = std::string(KT8_BIN_DIR) + "/kt8";
    // The folder arrives as $0 and the command as "$@", so spaces in either need no escaping.
    std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.string(), kt8};
    command.insert(command.end(), args.begin(), args.end());
    return runProgram(command, output);
}

int runOnDevice(const TestDevice& device, const std::string& script, const std::filesystem::path& folder,
                std::string* output) {
    const std::filesystem::path file = device.root() / "device-script.kt8";
    // The temporary stream closes at this semicolon, before kt8 starts.
    std::ofstream(file) << script;
    return runKt8From(folder, {"run", "--device", device.root().string(), "--script", file.string()}, output);
}

}  // namespace kt8::test
