#include "platform/device/AppGroupGuard.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace kt8::device {

namespace {

// A group to watch is sent as its id, one to forget as the negated id, one record a packet.
using Record = std::int32_t;

// The guard's whole life, in the forked copy of the device. The device may have other threads,
// so from the fork on only async-signal-safe calls are made, and the groups live in a fixed table.
[[noreturn]] void guardGroups(int line) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::sigaction(signal, &ignore, nullptr);
    ::setpgid(0, 0);
    // Nothing of the device's is kept open, so no reader waits on the guard for an end of file.
    if (line != 0 && ::dup2(line, 0) != 0) ::_exit(1);
    ::close_range(1, ~0U, 0);

    pid_t groups[AppGroupGuard::kCapacity];
    std::size_t count = 0;
    while (true) {
        Record record = 0;
        const ssize_t got = ::recv(0, &record, sizeof record, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the device's end closed: the device has ended
        if (got != sizeof record || record == 0) continue;
        if (record > 0) {
            if (count < AppGroupGuard::kCapacity) groups[count++] = record;
            continue;
        }
        for (std::size_t i = 0; i < count; ++i)
            if (groups[i] == -record) {
                groups[i] = groups[--count];
                break;
            }
    }
    for (std::size_t i = 0; i < count; ++i) ::killpg(groups[i], SIGKILL);
    ::_exit(0);
}

}  // namespace

AppGroupGuard::AppGroupGuard() {
    int line[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, line) != 0) return;
    guard_ = ::fork();
    if (guard_ == 0) guardGroups(line[1]);
    ::close(line[1]);
    if (guard_ > 0)
        toGuard_ = wire::Descriptor(line[0]);
    else
        ::close(line[0]);
}

AppGroupGuard::~AppGroupGuard() {
    toGuard_.reset();
    if (guard_ > 0)
        while (::waitpid(guard_, nullptr, 0) < 0 && errno == EINTR) {}
}

bool AppGroupGuard::tell(pid_t record) {
    const Record sent = record;
    // Never waits: a guard that has stopped reading is as good as none.
    return ::send(toGuard_.get(), &sent, sizeof sent, MSG_NOSIGNAL | MSG_DONTWAIT) == sizeof sent;
}

Result<void> AppGroupGuard::watch(pid_t group) {
    if (!toGuard_) return Error("the device has no guard to end its apps should it end first");
    if (watched_ >= kCapacity) return Error("the device runs " + std::to_string(kCapacity) + " apps already");
    if (!tell(group))
        return Error(std::string("the device's guard cannot be told of the app: ") + std::strerror(errno));
    ++watched_;
    return {};
}

void AppGroupGuard::forget(pid_t group) {
    if (!toGuard_) return;
    (void)tell(-group);
    --watched_;
}

}  // namespace kt8::device
