// kt8: the front door to the simulated device — lay out devices, start host apps, run the
// settings app.
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "platform/device/DeviceLayout.h"
#include "tools/common/CommandLine.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: kt8 COMMAND ...\n"
    "  device create DIR [--arch 32|64] [--model phone|pad]   lay out a fresh device\n"
    "  host [--device DIR] [--arch 32|64] [host options]     start a host app that builds a keyboard\n"
    "                                                        (see kt8-host --help)\n"
    "  run [--device DIR]                                    build a keyboard and write its screenshot\n"
    "Without --device every command uses the embedded default device.\n";

kt8::InstallSources installSources() { return {kt8::cli::buildLibFolder()}; }

std::optional<fs::path> resolveDevice(const std::optional<std::string>& given) {
    if (given) {
        if (!kt8::readDeviceInfo(*given)) {
            kt8::cli::fail("no device at " + *given + " (make one with: kt8 device create " + *given + ")");
            return std::nullopt;
        }
        return fs::path(*given);
    }
    std::string error;
    auto device = kt8::defaultDevice(installSources(), &error);
    if (!device) kt8::cli::fail("cannot lay out the default device: " + error);
    return device;
}

int deviceCreate(kt8::cli::Arguments& args) {
    if (args.empty()) return kt8::cli::fail("device create needs a folder");
    const fs::path root = args.take();
    kt8::DeviceInfo info;
    while (!args.empty()) {
        const std::string option = args.take();
        auto value = args.valueOf(option);
        if (!value) return 2;
        if (option == "--arch" && (*value == "32" || *value == "64")) info.dataModel = std::stoi(*value);
        else if (option == "--model" && kt8::deviceModelNamed(*value)) info.model = *kt8::deviceModelNamed(*value);
        else return kt8::cli::fail("bad option " + option + " " + *value);
    }
    std::string error;
    if (!kt8::createDevice(root, info, installSources(), &error)) return kt8::cli::fail(error);
    std::cout << "device laid out at " << root.string() << " (" << kt8::traitsOf(info.model).name << ", " << info.dataModel << "-bit)\n";
    return 0;
}

// Hosts are built once per data model; the one matching the device's library runs.
int host(kt8::cli::Arguments& args) {
    std::optional<std::string> device, arch;
    std::vector<std::string> passOn;
    while (!args.empty()) {
        const std::string option = args.take();
        if (option == "--device" || option == "--arch") {
            auto value = args.valueOf(option);
            if (!value) return 2;
            (option == "--device" ? device : arch) = *value;
        } else {
            passOn.push_back(option);
        }
    }
    const auto root = resolveDevice(device);
    if (!root) return 2;
    const int dataModel = arch ? std::atoi(arch->c_str()) : kt8::readDeviceInfo(*root)->dataModel;
    if (dataModel != 32 && dataModel != 64) return kt8::cli::fail("--arch is 32 or 64");
    const fs::path program = kt8::cli::buildLibFolder().parent_path() / "bin" / ("kt8-host" + std::to_string(dataModel));
    std::vector<std::string> hostArgs = {program.string(), "--device", root->string()};
    hostArgs.insert(hostArgs.end(), passOn.begin(), passOn.end());
    std::vector<char*> argv;
    for (std::string& a : hostArgs) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return kt8::cli::fail("cannot start " + program.string() + ": " + std::strerror(errno));
}

int run(kt8::cli::Arguments& args) {
    std::optional<std::string> device;
    while (!args.empty()) {
        const std::string option = args.take();
        if (option != "--device") return kt8::cli::fail("unknown option " + option);
        if (!(device = args.valueOf(option))) return 2;
    }
    const auto root = resolveDevice(device);
    if (!root) return 2;
    const fs::path shot = *root / "keyboard.png";
    std::cout << "building a keyboard on the device at " << root->string() << "\n";
    kt8::cli::Arguments hostArgs = kt8::cli::Arguments::of({"--device", root->string(), "--screenshot", shot.string()});
    std::cout << "screenshot: " << shot.string() << "\n" << std::flush;
    return host(hostArgs);
}

}  // namespace

int main(int argc, char** argv) {
    kt8::cli::Arguments args(argc, argv, 1);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string command = args.take();
    if (command == "device" && !args.empty() && args.peek() == "create") {
        args.take();
        return deviceCreate(args);
    }
    if (command == "host") return host(args);
    if (command == "run") return run(args);
    std::cerr << kUsage;
    return command == "--help" || command == "help" ? 0 : 2;
}
