#pragma once
// The system log: one line per message in the device's log file and on standard error, from the
// device process and from every app alike.
#include <functional>
#include <string>

#include "platform/foundation/DevicePaths.h"

namespace kt8 {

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
