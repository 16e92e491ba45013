#pragma once
// A host app process on a test device, driven through its command input.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Json.h"

namespace kt8::test {

class HostProcess {
public:
    // Starts kt8-host<dataModel> on `device` with `--stdin` and the extra arguments.
    HostProcess(int dataModel, const std::filesystem::path& device, const std::vector<std::string>& extra = {});
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Sends one command and reads the JSON line it answers; nothing when the host printed
    // something else or ended.
    std::optional<Json> build(const std::string& orientation = "portrait");
    // Ends the host and answers its exit status.
    int quit();

private:
    int pid_ = -1;
    int toHost_ = -1;
    FILE* fromHost_ = nullptr;
};

// Starts a host app on the device, builds one keyboard and ends the host.
std::optional<Json> buildOneKeyboard(int dataModel, const std::filesystem::path& device,
                                     const std::vector<std::string>& extra = {});

// Runs a program to its end; answers its exit status and what it printed.
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

}  // namespace kt8::test
