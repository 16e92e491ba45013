#include "platform/device/AppProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace kt8::device {

namespace {

// The descriptor number the app finds its socket at.
constexpr int kAppSocketNumber = 3;
// How long an app that closed its socket may take to exit.
constexpr std::chrono::milliseconds kEndingPatience{1000};
// A killed process is gone as soon as the kernel has taken it down; this only bounds the wait.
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

Result<std::unique_ptr<AppProcess>> AppProcess::start(const InstalledApp& app, const LaunchSettings& settings) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return Error(std::string("cannot make a socket for the app: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so only the app's end crosses into it.
    posix_spawn_file_actions_adddup2(&actions, pair[1], kAppSocketNumber);

    std::vector<std::string> env = environmentFor(app, settings);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = app.executable.string();
    char* argv[] = {program.data(), nullptr};

    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (failed) {
        ::close(pair[0]);
        return Error("cannot start " + program + ": " + std::strerror(failed));
    }
    return std::unique_ptr<AppProcess>(new AppProcess(app, pid, wire::Descriptor(pair[0]), settings.screen));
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
    connection_.read(onMessage);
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
void AppProcess::noteEnd() {
    if (state_ == State::Ended) return;
    state_ = State::Ended;
    if (!reapWithin(kEndingPatience)) {
        ::kill(pid_, SIGKILL);
        reapWithin(kKilledPatience);
    }
}

bool AppProcess::reapWithin(std::chrono::milliseconds patience) {
    const auto start = std::chrono::steady_clock::now();
    while (true) {
        int status = 0;
        const pid_t got = ::waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            if (endReason_.empty()) endReason_ = describeEnd(status);
            return true;
        }
        if (got < 0 && errno != EINTR) return true;  // not ours to wait for any more
        if (std::chrono::steady_clock::now() - start >= patience) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void AppProcess::quit(std::chrono::milliseconds patience) {
    if (state_ == State::Ended) return;
    state_ = State::Ended;
    endReason_ = "quit";
    ::shutdown(connection_.socket(), SHUT_RDWR);
    if (!reapWithin(patience)) {
        ::kill(pid_, SIGKILL);
        reapWithin(kKilledPatience);
    }
}

void AppProcess::kill(const std::string& reason) {
    if (state_ == State::Ended) return;
    state_ = State::Ended;
    endReason_ = reason;
    ::kill(pid_, SIGKILL);
    reapWithin(kKilledPatience);
}

}  // namespace kt8::device
