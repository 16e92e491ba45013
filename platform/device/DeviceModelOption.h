#pragma once
// The --model option of the programs that show a device's screen: a phone or a tablet.
#include <optional>
#include <string>

#include "platform/deviceimage/DeviceModel.h"
#include "platform/foundation/CommandLine.h"

namespace kt8 {

inline CLI::Option* addDeviceModelOption(CLI::App& command, std::optional<DeviceModel>& into,
                                         const std::string& description) {
    return command
        .add_option_function<std::string>(
            "--model", [&into](const std::string& name) { into = deviceModelNamed(name); }, description)
        ->check(cli::oneOf({"phone", "pad"}))
        ->type_name("phone|pad");
}

}  // namespace kt8
