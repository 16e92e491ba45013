#include "platform/device/AppSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kt8::device {

namespace {

// What the child needs, all of it made before the fork.
struct ChildPlan {
    const char* program;
    char* const* argv;
    char* const* envp;
    int socket;
    // The launch line: the device says over it when the program may run, and the child why it
    // could not run it. It closes by itself once the program runs.
    int launchLine;
    pid_t device;
};

[[noreturn]] void failChild(int line) {
    const int error = errno;
    (void)::send(line, &error, sizeof error, MSG_NOSIGNAL);
    ::_exit(127);
}

// In the child, from fork to exec: async-signal-safe calls only.
[[noreturn]] void becomeApp(const ChildPlan& plan) {
    // The line moves above the socket's number before the socket takes its place, whatever
    // numbers the two were given.
    const int line = ::fcntl(plan.launchLine, F_DUPFD_CLOEXEC, kAppSocketNumber + 1);
    if (line < 0) failChild(plan.launchLine);
    // Ignored dispositions survive exec, and the device ignores SIGPIPE for its own sake only.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigset_t none;
    sigemptyset(&none);
    if (::sigaction(SIGPIPE, &byDefault, nullptr) != 0 || ::sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
        failChild(line);
    if (::setpgid(0, 0) != 0) failChild(line);
    // Killed when the device dies, however it dies. Had it died before this was set, this process
    // has another parent already and would never be sent the signal.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failChild(line);
    if (::getppid() != plan.device) ::_exit(127);
    // The program runs once the guard watches the group, so nothing it starts slips past both.
    char go = 0;
    if (::recv(line, &go, 1, 0) != 1) ::_exit(127);
    // dup2 clears close-on-exec on the copy; a socket that already has the number keeps the
    // flag, which is cleared by hand.
    const bool placed = plan.socket == kAppSocketNumber ? ::fcntl(kAppSocketNumber, F_SETFD, 0) == 0
                                                        : ::dup2(plan.socket, kAppSocketNumber) == kAppSocketNumber;
    // Every descriptor above the socket closes as the program starts; until then the line can
    // still say why it did not.
    if (!placed || ::close_range(kAppSocketNumber + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) failChild(line);
    ::execve(plan.program, plan.argv, plan.envp);
    failChild(line);
}

// Through the system call itself: this C library's header declares its wrapper without C linkage.
int openProcessDescriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void collect(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}

}  // namespace

Result<SpawnedApp> spawnApp(const std::filesystem::path& program, std::vector<std::string> environment, int socket,
                            AppGroupGuard& guard) {
    std::string path = program.string();
    const auto cannotStart = [&](const std::string& reason) { return Error("cannot start " + path + ": " + reason); };
    char* argv[] = {path.data(), nullptr};
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int line[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, line) != 0) return cannotStart(std::strerror(errno));
    const wire::Descriptor launchLine(line[0]);
    const ChildPlan plan{path.c_str(), argv, envp.data(), socket, line[1], ::getpid()};

    const pid_t pid = ::fork();
    if (pid == 0) becomeApp(plan);
    const int forkError = errno;
    ::close(line[1]);
    if (pid < 0) return cannotStart(std::strerror(forkError));
    // Made here as well, so that the group exists before anything is sent to it.
    ::setpgid(pid, pid);
    SpawnedApp spawned{pid, wire::Descriptor(openProcessDescriptor(pid))};
    // The child has not run the program yet and has started nothing: it is ended alone, and
    // forgotten by the guard before it is collected, while its number is still its own.
    const auto abandon = [&](const std::string& reason, bool watched) {
        ::kill(pid, SIGKILL);
        if (watched) guard.forget(pid);
        collect(pid);
        return cannotStart(reason);
    };
    if (!spawned.pidfd) return abandon(std::string("cannot watch its process: ") + std::strerror(errno), false);
    if (auto watched = guard.watch(pid); !watched) return abandon(watched.error(), false);
    const char go = 1;
    if (::send(launchLine.get(), &go, 1, MSG_NOSIGNAL) != 1) return abandon(std::strerror(errno), true);

    int error = 0;
    ssize_t got;
    while ((got = ::recv(launchLine.get(), &error, sizeof error, 0)) < 0 && errno == EINTR) {}
    if (got == sizeof error) return abandon(std::strerror(error), true);
    return spawned;
}

}  // namespace kt8::device
