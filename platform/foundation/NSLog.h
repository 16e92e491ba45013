#pragma once
// The system log: one line per message in the device's log file and on standard error.
#include <functional>
#include <string>

#include "platform/foundation/NSString.h"

namespace kt8 {
inline constexpr const char* kSystemLogPath = "/var/log/syslog";

void writeSystemLogLine(const std::string& text);

// Sees the text of every line logged in this process while it is alive.
class SystemLogObserver {
public:
    explicit SystemLogObserver(std::function<void(const std::string&)> onLine);
    ~SystemLogObserver();
    SystemLogObserver(const SystemLogObserver&) = delete;
    SystemLogObserver& operator=(const SystemLogObserver&) = delete;

    void see(const std::string& line) const { onLine_(line); }

private:
    std::function<void(const std::string&)> onLine_;
};
}  // namespace kt8

template <class... Args>
void NSLog(const NSString* format, Args... args) {
    kt8::writeSystemLogLine(kt8::formatText(format ? format->string() : std::string(), {kt8::formatArgument(args)...}));
}
