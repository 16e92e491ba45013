// kt8: the front door to the simulated device — lay out devices, start host apps, run the
// settings app.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "platform/device/DeviceLayout.h"
#include "platform/device/PhotoAlbum.h"
#include "tools/common/CommandLine.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: kt8 COMMAND ...\n"
    "  device create DIR [--arch 32|64] [--model phone|pad] [--big-photo]\n"
    "                                                        lay out a fresh device (--big-photo adds a\n"
    "                                                        12-megapixel sample photo)\n"
    "  device add-photo FILE [--device DIR]                 copy a PNG or JPEG into the device's album\n"
    "  crop PHOTO --out FILE [--scale S] [--rotate RADIANS] [--pan DX,DY] [--model phone|pad]\n"
    "                                                        save PHOTO framed as the image screen would\n"
    "  host [--device DIR] [--arch 32|64] [host options]     start a host app that builds a keyboard\n"
    "                                                        (see kt8-host --help)\n"
    "  run [--device DIR] [--model phone|pad] [--script FILE]\n"
    "                                                        the device in a window, the settings app in\n"
    "                                                        front; with --script, play a device script\n"
    "                                                        without a window; with neither a script nor a\n"
    "                                                        display, play a tour on a device of its own\n"
    "  settings [--device DIR] [--model phone|pad] --script FILE\n"
    "                                                        play an automation script in the settings app\n"
    "                                                        (screenshots and dumps go to the current folder)\n"
    "Without --device every command uses the embedded default device; the model defaults to the device's.\n";

constexpr const char* kSettingsUsage =
    "usage: kt8 settings [--device DIR] [--model phone|pad] --script FILE\n"
    "Plays FILE in the settings app without a window, one command a line:\n"
    "  tap \"TITLE\" [at FX,FY] | tap X,Y | drag X1,Y1 X2,Y2 [STEPS] | pinch SCALE [at X,Y]\n"
    "  rotate RADIANS [at X,Y] | slide \"TITLE\" FRACTION | pick \"FILENAME\" | wait\n"
    "  expect-alert \"TITLE\" | expect-title \"TITLE\" | screenshot FILE | dump FILE\n"
    "With a display and no script, the app opens in a window.\n";

kt8::InstallSources installSources() { return {kt8::cli::buildLibFolder()}; }

kt8::Result<fs::path> resolveDevice(const std::optional<std::string>& given) {
    if (given) {
        if (!kt8::readDeviceInfo(*given))
            return kt8::Error("no device at " + *given + " (make one with: kt8 device create " + *given + ")");
        return fs::path(*given);
    }
    auto device = kt8::defaultDevice(installSources());
    if (!device) return kt8::Error("cannot lay out the default device: " + device.error());
    return device;
}

int deviceCreate(kt8::cli::Arguments& args) {
    if (args.empty()) return kt8::cli::fail("device create needs a folder");
    const fs::path root = args.take();
    kt8::DeviceInfo info;
    kt8::SamplePhotoSet photos = kt8::SamplePhotoSet::Standard;
    while (!args.empty()) {
        const std::string option = args.take();
        if (option == "--big-photo") {
            photos = kt8::SamplePhotoSet::WithBigPhoto;
            continue;
        }
        const auto value = args.valueOf(option);
        if (!value) return kt8::cli::fail(value.error());
        if (option == "--arch" && (*value == "32" || *value == "64"))
            info.dataModel = std::stoi(*value);
        else if (option == "--model" && kt8::deviceModelNamed(*value))
            info.model = *kt8::deviceModelNamed(*value);
        else
            return kt8::cli::fail("bad option " + option + " " + *value);
    }
    if (const auto created = kt8::createDevice(root, info, installSources(), photos); !created)
        return kt8::cli::fail(created.error());
    std::cout << "device laid out at " << root.string() << " (" << kt8::traitsOf(info.model).name << ", "
              << info.dataModel << "-bit)\n";
    return 0;
}

// Replaces kt8 with `program` given `args`; only returns, with a message, when it cannot start.
int replaceWith(const fs::path& program, std::vector<std::string> args) {
    args.insert(args.begin(), program.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return kt8::cli::fail("cannot start " + program.string() + ": " + std::strerror(errno));
}

// Hosts are built once per data model; the one matching the device's library runs.
int host(kt8::cli::Arguments& args) {
    std::optional<std::string> device, arch;
    std::vector<std::string> passOn;
    while (!args.empty()) {
        const std::string option = args.take();
        if (option == "--device" || option == "--arch") {
            const auto value = args.valueOf(option);
            if (!value) return kt8::cli::fail(value.error());
            (option == "--device" ? device : arch) = *value;
        } else {
            passOn.push_back(option);
        }
    }
    const auto root = resolveDevice(device);
    if (!root) return kt8::cli::fail(root.error());
    const int dataModel = kt8::readDeviceInfo(*root)->dataModel;
    if (arch && *arch != "32" && *arch != "64") return kt8::cli::fail("--arch is 32 or 64");
    // The device's hook library is built for its own data model; a host of the other model
    // would read every CGFloat and BOOL of it wrongly.
    if (arch && std::stoi(*arch) != dataModel)
        return kt8::cli::fail("the device at " + root->string() + " is " + std::to_string(dataModel) +
                              "-bit; its keyboard host is " + std::to_string(dataModel) + "-bit (--arch " +
                              std::to_string(dataModel) + ", or leave --arch out)");
    const fs::path program =
        kt8::cli::buildLibFolder().parent_path() / "bin" / ("kt8-host" + std::to_string(dataModel));
    std::vector<std::string> hostArgs = {"--device", root->string()};
    hostArgs.insert(hostArgs.end(), passOn.begin(), passOn.end());
    return replaceWith(program, std::move(hostArgs));
}

int deviceAddPhoto(kt8::cli::Arguments& args) {
    std::optional<std::string> file, device;
    while (!args.empty()) {
        const std::string word = args.take();
        if (word == "--device") {
            const auto value = args.valueOf(word);
            if (!value) return kt8::cli::fail(value.error());
            device = *value;
        } else if (!file && !word.starts_with("--")) {
            file = word;
        } else {
            return kt8::cli::fail("usage: kt8 device add-photo FILE [--device DIR]");
        }
    }
    if (!file) return kt8::cli::fail("usage: kt8 device add-photo FILE [--device DIR]");
    const auto root = resolveDevice(device);
    if (!root) return kt8::cli::fail(root.error());
    const auto added = kt8::addPhotoToAlbum(*file, *root);
    if (!added) return kt8::cli::fail(added.error());
    std::cout << "added " << added->string() << "\n";
    return 0;
}

// The crop runs in its own program, built in the settings app's data model like the app.
int crop(kt8::cli::Arguments& args) {
    std::vector<std::string> cropArgs;
    while (!args.empty()) cropArgs.push_back(args.take());
    return replaceWith(kt8::cli::buildLibFolder().parent_path() / "bin" / "kt8-crop", std::move(cropArgs));
}

bool haveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

struct DeviceOptions {
    std::optional<std::string> device, model, script;
};

// Reads --device, --model and --script, or says what is wrong with them.
kt8::Result<DeviceOptions> deviceOptions(kt8::cli::Arguments& args) {
    DeviceOptions options;
    while (!args.empty()) {
        const std::string option = args.take();
        std::optional<std::string>* slot = option == "--device"   ? &options.device
                                           : option == "--model"  ? &options.model
                                           : option == "--script" ? &options.script
                                                                  : nullptr;
        if (!slot) return kt8::Error("unknown option " + option);
        const auto value = args.valueOf(option);
        if (!value) return kt8::Error(value.error());
        *slot = *value;
    }
    if (options.model && !kt8::deviceModelNamed(*options.model)) return kt8::Error("--model is phone or pad");
    return options;
}

// Replaces kt8 with the device process on `root`, the settings app in front; with a script it
// plays the script without a window.
int startDevice(const fs::path& root, const DeviceOptions& options) {
    std::vector<std::string> args = {"--device", fs::absolute(root).string()};
    if (options.model) args.insert(args.end(), {"--model", *options.model});
    if (options.script) args.insert(args.end(), {"--script", fs::absolute(*options.script).string()});
    return replaceWith(kt8::cli::buildLibFolder().parent_path() / "bin" / "kt8-device", std::move(args));
}

// Without a display, a tour of both roads on a device of its own, so that the default device's
// settings stay as the person left them; the screenshots stay in a folder of their own.
int tour(const DeviceOptions& options) {
    std::string folder = (fs::temp_directory_path() / "kt8-tour-XXXXXX").string();
    if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0)
        return kt8::cli::fail("cannot make a folder for the tour: " + std::string(std::strerror(errno)));
    const fs::path device = fs::path(folder) / "device";
    kt8::DeviceInfo info;
    if (options.model) info.model = *kt8::deviceModelNamed(*options.model);
    if (const auto created = kt8::createDevice(device, info, installSources()); !created)
        return kt8::cli::fail(created.error());
    DeviceOptions played = options;
    played.script = (kt8::cli::buildLibFolder().parent_path() / "bin" / "tour.kt8script").string();
    std::cout << "no display: playing the tour " << *played.script << " on a device of its own\nscreenshots: " << folder
              << "\n"
              << std::flush;
    return startDevice(device, played);
}

int run(kt8::cli::Arguments& args) {
    const auto options = deviceOptions(args);
    if (!options) return kt8::cli::fail(options.error());
    if (!options->script && !haveDisplay()) return tour(*options);
    const auto root = resolveDevice(options->device);
    if (!root) return kt8::cli::fail(root.error());
    return startDevice(*root, *options);
}

int settings(kt8::cli::Arguments& args) {
    const auto options = deviceOptions(args);
    if (!options) return kt8::cli::fail(options.error());
    if (!options->script && !haveDisplay()) {
        std::cerr << kSettingsUsage;
        return 2;
    }
    const auto root = resolveDevice(options->device);
    if (!root) return kt8::cli::fail(root.error());
    return startDevice(*root, *options);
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
    if (command == "device" && !args.empty() && args.peek() == "add-photo") {
        args.take();
        return deviceAddPhoto(args);
    }
    if (command == "crop") return crop(args);
    if (command == "host") return host(args);
    if (command == "run") return run(args);
    if (command == "settings") return settings(args);
    std::cerr << kUsage;
    return command == "--help" || command == "help" ? 0 : 2;
}
