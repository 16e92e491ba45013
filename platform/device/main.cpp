// kt8-device: the device process. It installs the device's own apps, opens the first app and
// then runs the window for a person, or plays a script without one. `kt8 run` and `kt8 settings`
// start it; they have already found or laid out the device.
#include <iostream>

#include "platform/device/DeviceLayout.h"
#include "platform/device/DeviceScript.h"
#include "platform/device/DeviceWindow.h"
#include "platform/foundation/DeviceRoot.h"
#include "tools/common/CommandLine.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: kt8-device --device DIR [--model phone|pad] [--open APP] [--script FILE]\n"
    "  Without --script the device opens in a window. --open names the app in front at the start\n"
    "  (the settings app by default; \"\" for the home screen).\n";

}  // namespace

int main(int argc, char** argv) {
    kt8::cli::Arguments args(argc, argv, 1);
    std::optional<std::string> device, model, script;
    std::string first = "Keytint8Settings";
    while (!args.empty()) {
        const std::string option = args.take();
        // A missing value is told by the usage alone.
        const auto value = args.valueOf(option);
        if (!value) {
            std::cerr << kUsage;
            return 2;
        }
        if (option == "--device")
            device = *value;
        else if (option == "--model")
            model = *value;
        else if (option == "--script")
            script = *value;
        else if (option == "--open")
            first = *value;
        else {
            std::cerr << kUsage;
            return 2;
        }
    }
    const auto info = device ? kt8::readDeviceInfo(*device) : std::nullopt;
    if (!info) {
        std::cerr << (device ? "kt8-device: no device at " + *device + "\n" : std::string(kUsage));
        return 2;
    }
    const auto chosenModel = model ? kt8::deviceModelNamed(*model) : info->model;
    if (!chosenModel) return kt8::cli::fail("--model is phone or pad");
    const kt8::DeviceTraits& traits = kt8::traitsOf(*chosenModel);

    const fs::path root = fs::absolute(*device);
    kt8::setDeviceRoot(root);
    const fs::path build = kt8::cli::buildLibFolder().parent_path();
    if (const auto installed = kt8::device::installSystemApps(root, build / "share"); !installed)
        return kt8::cli::fail(installed.error());

    kt8::device::DeviceSetup setup;
    setup.root = root;
    setup.modelName = traits.name;
    setup.portraitPoints = {static_cast<double>(traits.screen.width), static_cast<double>(traits.screen.height)};
    setup.scale = static_cast<double>(traits.scale);
    setup.apps = kt8::device::installedApps(root, build / "bin", info->dataModel);
    kt8::device::Springboard springboard(std::move(setup));
    if (!first.empty()) {
        if (const auto opened = springboard.open(first); !opened)
            std::cerr << "kt8-device: cannot open " << first << ": " << opened.error() << "\n";
    }
    if (!script) return kt8::device::runDeviceWindow(springboard);
    std::error_code ec;
    return kt8::device::playDeviceScript(springboard, *script, fs::current_path(ec));
}
