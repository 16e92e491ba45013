// kt8-device: the device process. It installs the device's own apps where they are missing or
// older, opens the first app and then runs the window for a person, or plays a script without one.
// `kt8 run` and `kt8 settings` start it; they have already found or laid out the device.
//
// However it ends, its apps end with it: SIGTERM, SIGINT and SIGHUP end it as it ends by itself,
// and should it be killed outright, the kernel and its guard end the apps (see AppSpawn.h and
// AppGroupGuard.h).
#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "platform/deviceimage/DeviceLayout.h"
#include "platform/device/DeviceModelOption.h"
#include "platform/device/DeviceScript.h"
#include "platform/device/EndingSignals.h"
#include "platform/device/DeviceWindow.h"
#include "platform/device/ScriptWaits.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/InstallFolder.h"
#include "platform/foundation/SystemLog.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "kt8-device";

// A standard stream the device was started without would be taken by the next descriptor it
// opens, and an app's socket or a log line would land where a stream is expected.
void keepStandardStreamsOpen() {
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) < 0) return;
}

int runDevice(int argc, char** argv) {
    CLI::App command(
        "The device process: the home screen, the app switcher and the apps, in a window or playing a "
        "script without one.",
        kName);
    std::string device, script;
    std::optional<kt8::DeviceModel> model;
    std::string first = "Keytint8Settings";
    command.add_option("--device", device, "the device's folder")->type_name("DIR")->required();
    kt8::addDeviceModelOption(command, model, "the screen (by default the device's own)");
    command.add_option("--open", first, "the app in front at the start; \"\" for the home screen")
        ->type_name("APP")
        ->default_str(first);
    command.add_option("--script", script, "play this device script without a window")->type_name("FILE");
    if (const auto ended = kt8::cli::parse(command, argc, argv)) return *ended;

    const auto info = kt8::readDeviceInfo(device);
    if (!info) return kt8::cli::fail(kName, "no device at " + device);
    const kt8::DeviceTraits& traits = kt8::traitsOf(model.value_or(info->model));

    const fs::path root = fs::absolute(device);
    kt8::setDeviceRoot(root);
    const fs::path install = kt8::installFolder();
    // The apps already on the device still run when the build's cannot be put there (a read-only
    // device folder holding an older bundle, a bundle that leads outside the device).
    if (const auto installed = kt8::device::installSystemApps(root, install / "share"); !installed)
        kt8::writeSystemLogLine(std::string(kName) + ": " + installed.error());

    kt8::device::DeviceSetup setup;
    setup.root = root;
    setup.modelName = traits.name;
    setup.portraitPoints = traits.screen;
    setup.scale = traits.scale;
    setup.apps = kt8::device::installedApps(root, install / "bin", info->dataModel);
    int status = 0;
    {
        kt8::device::DeviceShell shell(std::move(setup));
        const bool scripted = command.count("--script") != 0;
        if (!first.empty()) {
            // A person sees the app's launch image at once; a script starts once the app has settled.
            const auto opened = scripted ? kt8::device::openAndWait(shell, first) : shell.open(first);
            if (!opened) std::cerr << kName << ": cannot open " << first << ": " << opened.error() << "\n";
        }
        std::error_code ec;
        status = scripted ? kt8::device::playDeviceScript(shell, script, fs::current_path(ec))
                          : kt8::device::runDeviceWindow(shell);
    }
    if (const auto signal = kt8::device::endingSignal())
        kt8::writeSystemLogLine("Device: ended on " + kt8::device::signalName(*signal) + ", its apps with it");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    keepStandardStreamsOpen();
    kt8::device::catchEndingSignals();
    const int status = runDevice(argc, argv);
    if (const auto signal = kt8::device::endingSignal()) kt8::device::dieOf(*signal);
    return status;
}
