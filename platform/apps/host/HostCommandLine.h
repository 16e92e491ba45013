#pragma once
// The keyboard host's options, read by kt8-host and, before it starts one, by `kt8 host`, which
// finds the device itself.
#include <optional>
#include <string_view>

#include "platform/apps/host/HostApp.h"
#include "platform/foundation/CommandLine.h"

namespace kt8 {

struct HostCommandLine {
    HostOptions options;
    BuildRequest request;
    bool readsCommands = false;  // builds on "build" lines from the standard input until "quit"
};

// Every option of the host but --device.
void addHostOptions(CLI::App& command, HostCommandLine& into);

// The orientation a build is asked for by name: portrait 1, landscape 3.
std::optional<int> orientationNamed(std::string_view name);

}  // namespace kt8
