// kt8-host: an app that shows a keyboard. The loader loads what the device has installed, then
// each build prints the keyboard as one line of JSON.
#include <iostream>
#include <sstream>

#include "platform/apps/host/HostCommandLine.h"
#include "platform/deviceimage/DeviceLayout.h"

namespace {

// The data model is part of the name: a value of 32 gives "kt8-host32".
const std::string kName = "kt8-host" + std::to_string(KT8_DATA_MODEL);

// Ends the line with a flush, so a program reading through a pipe gets the answer before it sends
// the next command.
int runBuild(kt8::HostApp& app, const kt8::BuildRequest& request) {
    const auto json = app.build(request);
    if (!json) return kt8::cli::fail(kName, json.error());
    std::cout << *json << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App command(
        "An app that shows a keyboard: the device's hook libraries are loaded into it, and each build "
        "prints the keyboard as one line of JSON.",
        kName);
    kt8::HostCommandLine given;
    command.add_option("--device", given.options.device, "the device's folder")->type_name("DIR")->required();
    kt8::addHostOptions(command, given);
    // A value here means the run is over, and it becomes the exit status.
    if (const auto ended = kt8::cli::parse(command, argc, argv)) return *ended;

    kt8::HostOptions& options = given.options;
    const auto info = kt8::readDeviceInfo(options.device);
    if (!info) return kt8::cli::fail(kName, "no device at " + options.device.string());
    // Checked before the app is made, since its constructor already loads the device's libraries
    // into this process.
    if (info->dataModel != KT8_DATA_MODEL)
        return kt8::cli::fail(kName, "the device at " + options.device.string() + " is " +
                                         std::to_string(info->dataModel) + "-bit and this host is " +
                                         std::to_string(KT8_DATA_MODEL) + "-bit: start kt8-host" +
                                         std::to_string(info->dataModel));
    // The model comes from the device itself and not from the command line.
    options.model = info->model;

    kt8::HostApp app(options);
    if (!given.readsCommands) return runBuild(app, given.request);

    std::string line;
    // End of input finishes the loop just as "quit" does, with status 0.
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string verb, orientationName;
        // A missing second word leaves the orientation empty and further words are ignored. A
        // blank line has an empty verb and is reported as unknown.
        words >> verb >> orientationName;
        if (verb == "quit") break;
        if (verb != "build") {
            std::cerr << kName << ": unknown command: " << line << "\n";
            continue;
        }
        // Each build starts from the command line's request, so an orientation lasts for one line:
        // after --orientation landscape, "build portrait" uses 1 and a plain "build" then uses 3
        // again. A screenshot goes to the same file each time.
        kt8::BuildRequest next = given.request;
        if (!orientationName.empty()) {
            const auto orientation = kt8::orientationNamed(orientationName);
            if (!orientation) {
                std::cerr << kName << ": unknown orientation " << orientationName << "\n";
                continue;
            }
            next.orientation = *orientation;
        }
        // A failed build ends the process, whereas an unknown command or orientation is only
        // reported.
        if (runBuild(app, next) != 0) return 1;
    }
    return 0;
}
