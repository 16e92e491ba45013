#include "platform/foundation/SystemLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/DeviceRoot.h"

namespace kt8 {

namespace {
std::vector<SystemLogObserver*>& observers() {
    static std::vector<SystemLogObserver*> list;
    return list;
}

std::string processName() {
    std::string name = "process";
    if (FILE* f = std::fopen("/proc/self/comm", "r")) {
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof buffer, f)) name = buffer;
        std::fclose(f);
    }
    name.erase(std::remove(name.begin(), name.end(), '\n'), name.end());
    return name;
}
}  // namespace

SystemLogObserver::SystemLogObserver(std::function<void(const std::string&)> onLine) : onLine_(std::move(onLine)) {
    observers().push_back(this);
}

SystemLogObserver::~SystemLogObserver() { std::erase(observers(), this); }

void writeSystemLogLine(const std::string& text) {
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
    static const std::string name = processName();
    const std::string line =
        std::string(stamp) + " " + name + "[" + std::to_string(::getpid()) + "] <Notice>: " + text + "\n";

    std::fwrite(line.data(), 1, line.size(), stderr);
    // One append per line, so lines of several processes never interleave. The log stays open
    // while the device does: apps log on their keyboard path. A log that leads outside the device
    // is refused once, and that refusal is itself a line that reaches standard error only.
    static std::filesystem::path openRoot;
    static std::filesystem::path refusedRoot;
    static wire::Descriptor log;
    static bool opening = false;
    if (!opening && refusedRoot != deviceRoot() && (!log || openRoot != deviceRoot())) {
        opening = true;
        openRoot = deviceRoot();
        log.reset();
        Result<wire::Descriptor> opened = DeviceFiles::current().openForAppending(kSystemLogPath);
        if (opened)
            log = std::move(*opened);
        else if (isRefusal(opened.error()))
            refusedRoot = openRoot;
        opening = false;
    }
    if (log && !opening) {
        [[maybe_unused]] const ssize_t written = ::write(log.get(), line.data(), line.size());
    }
    for (SystemLogObserver* observer : observers()) observer->see(text);
}

}  // namespace kt8
