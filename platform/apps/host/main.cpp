// kt8-host: an app that shows a keyboard. The loader loads what the device has installed, then
// each build prints the keyboard as one line of JSON.
#include <iostream>
#include <sstream>

#include "platform/device/DeviceLayout.h"
#include "platform/apps/host/HostApp.h"
#include "tools/common/CommandLine.h"

namespace {

constexpr const char* kUsage =
    "usage: kt8-host --device DIR [--orientation portrait|landscape] [--screenshot FILE]\n"
    "                [--backdrop-frame X,Y,W,H] [--without-class NAME]... [--stdin]\n"
    "  --stdin reads commands, one a line: build [portrait|landscape], quit\n";

bool takesValue(std::string_view option) {
    for (const char* named : {"--device", "--orientation", "--screenshot", "--backdrop-frame", "--without-class"})
        if (option == named) return true;
    return false;
}

std::optional<int> orientationNamed(std::string_view name) {
    if (name == "portrait") return 1;
    if (name == "landscape") return 3;
    return std::nullopt;
}

int runBuild(kt8::HostApp& app, const kt8::BuildRequest& request) {
    const auto json = app.build(request);
    if (!json) return kt8::cli::fail(json.error());
    std::cout << *json << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    kt8::cli::Arguments args(argc, argv, 1);
    kt8::HostOptions options;
    kt8::BuildRequest request;
    bool interactive = false;
    while (!args.empty()) {
        const std::string option = args.take();
        if (option == "--stdin") {
            interactive = true;
            continue;
        }
        if (!takesValue(option)) {
            std::cerr << kUsage;
            return 2;
        }
        const auto value = args.valueOf(option);
        if (!value) {
            kt8::cli::fail(value.error());
            std::cerr << kUsage;
            return 2;
        }
        if (option == "--device") {
            options.device = *value;
        } else if (option == "--orientation") {
            auto orientation = orientationNamed(*value);
            if (!orientation) return kt8::cli::fail("unknown orientation " + *value);
            request.orientation = *orientation;
        } else if (option == "--screenshot") {
            request.screenshot = *value;
        } else if (option == "--backdrop-frame") {
            auto numbers = kt8::cli::parseNumberList(*value, 4);
            if (!numbers) return kt8::cli::fail("--backdrop-frame takes X,Y,W,H");
            const auto& n = *numbers;
            request.backdropFrame = CGRectMake(CGFloat(n[0]), CGFloat(n[1]), CGFloat(n[2]), CGFloat(n[3]));
        } else if (option == "--without-class") {
            options.absentClasses.insert(*value);
        }
    }
    if (options.device.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const auto info = kt8::readDeviceInfo(options.device);
    if (!info) return kt8::cli::fail("no device at " + options.device.string());
    if (info->dataModel != KT8_DATA_MODEL)
        return kt8::cli::fail("the device at " + options.device.string() + " is " + std::to_string(info->dataModel) +
                              "-bit and this host is " + std::to_string(KT8_DATA_MODEL) + "-bit: start kt8-host" +
                              std::to_string(info->dataModel));
    options.model = info->model;

    kt8::HostApp app(options);
    if (!interactive) return runBuild(app, request);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, orientationName;
        words >> command >> orientationName;
        if (command == "quit") break;
        if (command != "build") {
            std::cerr << "kt8-host: unknown command: " << line << "\n";
            continue;
        }
        kt8::BuildRequest next = request;
        if (!orientationName.empty()) {
            auto orientation = orientationNamed(orientationName);
            if (!orientation) {
                std::cerr << "kt8-host: unknown orientation " << orientationName << "\n";
                continue;
            }
            next.orientation = *orientation;
        }
        if (runBuild(app, next) != 0) return 1;
    }
    return 0;
}
