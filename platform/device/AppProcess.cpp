#include "platform/device/AppProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/device/AppSpawn.h"

extern char** environ;

namespace kt8::device {

namespace {

// How long an app that closed its socket may take to exit.
constexpr std::chrono::milliseconds kEndingPatience{1000};
// A killed group is gone as soon as the kernel has taken it down; this only bounds the wait.
constexpr std::chrono::milliseconds kKilledPatience{10000};

std::string describeEnd(int status) {
    if (WIFSIGNALED(status))
        return "crashed with signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "ended with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

std::vector<std::string> environmentFor(const InstalledApp& app, const LaunchSettings& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("KT8_")) continue;  // the device decides what its apps are told
        env.emplace_back(entry);
    }
    env.push_back("KT8_FRONTEND=device");
    env.push_back(std::string(wire::kSocketVariable) + "=" + std::to_string(kAppSocketNumber));
    env.push_back("KT8_DEVICE=" + settings.deviceRoot.string());
    env.push_back("KT8_MODEL=" + settings.model);
    env.push_back("KT8_BUNDLE=" + app.bundle);
    env.push_back("KT8_BUNDLE_ID=" + app.identifier);
    env.push_back("KT8_EXECUTABLE=" + app.executable.filename().string());
    return env;
}

}  // namespace

Result<std::unique_ptr<AppProcess>> AppProcess::start(const InstalledApp& app, const LaunchSettings& settings,
                                                      AppGroupGuard& guard) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return Error(std::string("cannot make a socket for the app: ") + std::strerror(errno));
    wire::Descriptor socket(pair[0]);
    auto spawned = spawnApp(app.executable, environmentFor(app, settings), pair[1], guard);
    ::close(pair[1]);
    if (!spawned) return Error(spawned.error());
    return std::unique_ptr<AppProcess>(
        new AppProcess(app, std::move(*spawned), std::move(socket), settings.screen, guard));
}

AppProcess::~AppProcess() {
    if (state_ == State::Running) kill("the device let it go");
}

Result<void> AppProcess::send(const wire::ToApp& message) {
    if (state_ != State::Running) return Error("the app " + app_.name + " has ended");
    Result<void> sent = connection_.send(message);
    if (!connection_.channel().open()) noteChannelEnd();
    return sent;
}

void AppProcess::readMessages(const std::function<void(const wire::ToDevice&)>& onMessage) {
    if (state_ != State::Running) return;
    // Asked first: whatever the app sent before it ended is in its socket by then, and is read.
    const bool exited = exitedWithin(std::chrono::milliseconds(0));
    connection_.read(onMessage);
    if (state_ == State::Running && exited) end(std::chrono::milliseconds(0), "");
    if (state_ == State::Running && !connection_.channel().open()) noteChannelEnd();
}

void AppProcess::noteChannelEnd() {
    using End = wire::DeviceChannel::End;
    const wire::DeviceChannel& channel = connection_.channel();
    switch (channel.end()) {
    case End::None: break;
    case End::Closed: noteEnd(); break;
    case End::WrongVersion:
        if (const auto version = channel.peerVersion())
            kill("speaks protocol version " + std::to_string(*version) + ", the device version " +
                 std::to_string(wire::kVersion));
        else
            kill("did not say which protocol version it speaks (" + channel.endReason() + ")");
        break;
    case End::Overflowed: kill("did not read what the device sent: " + channel.endReason()); break;
    }
}

// The app closed its end: it is ending, or pretends to. Either way it is gone within a moment.
void AppProcess::noteEnd() { end(kEndingPatience, ""); }

bool AppProcess::exitedWithin(std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (true) {
        pollfd process{pidfd_.get(), POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        const int ready = ::poll(&process, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// The whole group is ended, even when the app ended by itself, since what it started may live on.
// Its uncollected leader keeps the group's number from being reused until the guard has been told.
void AppProcess::end(std::chrono::milliseconds patience, const std::string& reason) {
    if (state_ == State::Ended) return;
    state_ = State::Ended;
    if (!reason.empty()) endReason_ = reason;
    (void)exitedWithin(patience);
    ::killpg(pid_, SIGKILL);
    guard_->forget(pid_);
    (void)exitedWithin(kKilledPatience);
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {}
    if (got == pid_ && endReason_.empty()) endReason_ = describeEnd(status);
    if (endReason_.empty()) endReason_ = "ended";
}

void AppProcess::quit(std::chrono::milliseconds patience) {
    if (state_ == State::Ended) return;
    ::shutdown(connection_.socket(), SHUT_RDWR);
    end(patience, "quit");
}

void AppProcess::kill(const std::string& reason) { end(std::chrono::milliseconds(0), reason); }

}  // namespace kt8::device
