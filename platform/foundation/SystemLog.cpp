#include "platform/foundation/SystemLog.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/DeviceRoot.h"

namespace kt8 {

namespace {
std::vector<SystemLogObserver*>& observers() {
    static std::vector<SystemLogObserver*> list;
    return list;
}

// What a line of the log holds of `text`: all of it, on one line. Readers of the log take each line
// for one event, so a newline, another control character or a Unicode line break that an app's
// name, a path or a reason brings along is written as an escape instead.
std::string oneLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
        case '\n': line += "\\n"; continue;
        case '\r': line += "\\r"; continue;
        case '\t': line += "\\t"; continue;
        default: break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            line += "\\x";
            line += kHex[byte >> 4];
            line += kHex[byte & 0xF];
            continue;
        }
        // U+0080..U+009F (NEL among them) and U+2028, U+2029 in UTF-8.
        const auto next = [&](std::size_t k) {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        };
        const bool c1 = byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F;
        const bool separator = byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9);
        if (c1 || separator) {
            const unsigned point = c1 ? unsigned(next(1)) : 0x2000u | (next(2) - 0x80u);
            line += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) line += kHex[(point >> shift) & 0xF];
            i += c1 ? 1 : 2;
            continue;
        }
        line += static_cast<char>(byte);
    }
    return line;
}

std::string processName() {
    std::string name = "process";
    if (FILE* f = std::fopen("/proc/self/comm", "re")) {
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof buffer, f)) name = buffer;
        std::fclose(f);
    }
    name.erase(std::remove(name.begin(), name.end(), '\n'), name.end());
    return oneLine(name);
}

// Standard error may be a pipe whose reader has gone (`kt8 run | head -1`). The line is then
// dropped, and the SIGPIPE that writing it raises, which would end an app that has not chosen to
// ignore it, is held back on this thread and taken off again unseen.
void writeToStandardError(const std::string& line) {
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    const bool alreadyPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    if (pthread_sigmask(SIG_BLOCK, &pipeSignal, &before) != 0) return;
    bool brokenPipe = false;
    for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t written = ::write(STDERR_FILENO, line.data() + sent, line.size() - sent);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            brokenPipe = written < 0 && errno == EPIPE;
            break;
        }
        sent += static_cast<std::size_t>(written);
    }
    if (brokenPipe && !alreadyPending) {
        const timespec immediately{};
        while (sigtimedwait(&pipeSignal, nullptr, &immediately) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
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
        std::string(stamp) + " " + name + "[" + std::to_string(::getpid()) + "] <Notice>: " + oneLine(text) + "\n";

    writeToStandardError(line);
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
