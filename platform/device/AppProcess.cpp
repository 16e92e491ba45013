#include "platform/device/AppProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
    env.push_back(std::string(protocol::kSocketVariable) + "=" + std::to_string(kAppSocketNumber));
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
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<AppProcess>(new AppProcess(app, pid, pair[0]));
}

AppProcess::~AppProcess() {
    if (state_ == State::Running) kill("the device let it go");
    if (buffer_) ::munmap(const_cast<std::uint8_t*>(buffer_), bufferBytes_);
    if (bufferFd_ >= 0) ::close(bufferFd_);
    if (socket_ >= 0) ::close(socket_);
}

bool AppProcess::send(const protocol::Message& message) {
    waiting_.push_back(message);
    return sendWaiting();
}

bool AppProcess::sendWaiting() {
    while (state_ == State::Running && !waiting_.empty()) {
        if (protocol::send(socket_, waiting_.front()))
            waiting_.pop_front();
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        else
            noteEnd();
    }
    if (state_ != State::Running) waiting_.clear();
    return state_ == State::Running;
}

void AppProcess::readMessages(const std::function<void(const protocol::Message&)>& onMessage) {
    sendWaiting();
    while (state_ == State::Running) {
        protocol::Received received;
        switch (protocol::receive(socket_, received)) {
        case protocol::ReadResult::Message:
            if (received.message.kind == protocol::Kind::FrameBuffer)
                takeFrameBuffer(received);
            else if (received.descriptor >= 0)
                ::close(received.descriptor);
            if (received.message.kind == protocol::Kind::Frame)
                takeFrame(received.message);
            else if (received.message.kind != protocol::Kind::FrameBuffer)
                onMessage(received.message);
            break;
        case protocol::ReadResult::Refused: break;
        case protocol::ReadResult::WouldBlock: return;
        case protocol::ReadResult::Closed: noteEnd(); return;
        }
    }
}

void AppProcess::takeFrameBuffer(const protocol::Received& received) {
    if (received.descriptor < 0 || bufferFd_ >= 0) {
        if (received.descriptor >= 0) ::close(received.descriptor);
        return;
    }
    struct stat info;
    if (::fstat(received.descriptor, &info) != 0 || info.st_size <= 0) {
        ::close(received.descriptor);
        return;
    }
    // Were the app to shrink its buffer later, reading the lost end would kill the device with a
    // bus error; a buffer that cannot be sealed against shrinking is not taken.
    const auto bytes = static_cast<std::size_t>(info.st_size);
    void* mapped = MAP_FAILED;
    if (::fcntl(received.descriptor, F_ADD_SEALS, F_SEAL_SHRINK) == 0)
        mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, received.descriptor, 0);
    if (mapped == MAP_FAILED) {
        ::close(received.descriptor);
        return;
    }
    bufferFd_ = received.descriptor;
    buffer_ = static_cast<const std::uint8_t*>(mapped);
    bufferBytes_ = bytes;
}

void AppProcess::takeFrame(const protocol::Message& message) {
    const auto bytes =
        protocol::frameBytes(message.number[0], message.number[1], message.number[2], buffer_ ? bufferBytes_ : 0);
    if (bytes) {
        if (!lastFrame_ || lastFrame_->width() != message.number[0] || lastFrame_->height() != message.number[1])
            lastFrame_ = gfx::Bitmap::create(message.number[0], message.number[1]);
        if (lastFrame_) {
            const auto stride = static_cast<std::size_t>(message.number[2]);
            const auto row = static_cast<std::size_t>(message.number[0]) * 4;
            for (int y = 0; y < message.number[1]; ++y)
                std::memcpy(
                    lastFrame_->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(lastFrame_->stride()),
                    buffer_ + static_cast<std::size_t>(y) * stride, row);
            ++framesShown_;
        }
    }
    protocol::Message shown{protocol::Kind::FrameShown};
    shown.serial = message.serial;
    send(shown);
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
    ::shutdown(socket_, SHUT_RDWR);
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
