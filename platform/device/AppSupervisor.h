#pragma once
// The device's app processes: it starts them, bounds how long each may leave what it was sent
// unanswered, notes why each ended, and lets them go. It never waits on an app: `pump` reads what
// has come and ends an app whose bound has passed, and returns.
//
// Whether an app still answers is asked only while something sent to it is unanswered: a message
// sent with `sendAwaited` is followed by a Ping unless one is already out, and the app's Pong
// answers it. An app at rest is asked nothing, so it wakes nobody. A launching app is asked at its
// start and is given the launch bound for its answer.
//
// The running apps are kept in an order the caller chooses (the shell keeps the most recently in
// front first); an app that ends leaves the list, and pointers to it are not to be used after the
// `pump` that reported it.
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/AppProcess.h"

namespace kt8::device {

struct Patience {
    // How long a launching app may take to answer, and any app afterwards.
    std::chrono::milliseconds launch{15000};
    std::chrono::milliseconds answer{15000};
};

class AppSupervisor {
public:
    using Clock = std::chrono::steady_clock;

    AppSupervisor(LaunchSettings settings, Patience patience);
    ~AppSupervisor();
    AppSupervisor(const AppSupervisor&) = delete;
    AppSupervisor& operator=(const AppSupervisor&) = delete;

    // Starts the app's program first in the list; says why it could not.
    Result<AppProcess*> start(const InstalledApp& app);
    // The running app of that name.
    AppProcess* find(const std::string& name) const;
    std::vector<AppProcess*> running() const;
    void moveFirst(AppProcess* process);

    // Sends a message that needs no answer (going to the background, a frame's receipt).
    void send(AppProcess* process, const wire::ToApp& message);
    // Sends input, a turn or a command: the app is to answer, within its bound.
    Result<void> sendAwaited(AppProcess* process, const wire::ToApp& message);
    // How long the app has left something unanswered; nothing when it is up to date.
    std::optional<Clock::duration> unansweredFor(const AppProcess* process) const;
    // When the first bound runs out; nothing while every app is up to date.
    std::optional<Clock::time_point> nextDeadline() const;
    std::uint32_t nextSerial() { return ++serial_; }

    // Ends the app's process at once, asked by the person or a script; not logged as a fault.
    void quit(AppProcess* process);
    // Ends an app that has not answered in time, as `pump` does when its bound passes.
    void endUnanswering(AppProcess* process, std::chrono::milliseconds bound);
    // Reads what every app sent, ends apps whose bound has passed and lets ended apps go. For
    // each app that ended, `noteEnd` is asked what to add to its log line before it goes.
    void pump(const std::function<std::string(const AppProcess&)>& noteEnd);

    // A command's answer, once it came; handed out once.
    std::optional<wire::toDevice::CommandDone> takeAnswer(std::uint32_t serial);
    // Why the app of that process ended, for apps that ended lately.
    std::optional<std::string> endOf(pid_t pid) const;
    // The descriptors to wait on for news from apps: their sockets, and their processes, whose
    // end is news even while something they started keeps their socket open.
    std::vector<int> descriptors() const;

private:
    struct Question {
        std::uint32_t ping = 0;
        Clock::time_point since;
        std::chrono::milliseconds bound;
        // Something sent after the Ping went out, which its Pong does not cover.
        std::optional<Clock::time_point> sentSince;
    };
    struct Running {
        std::unique_ptr<AppProcess> process;
        std::optional<Question> question;
    };
    Running* entry(const AppProcess* process);
    const Running* entry(const AppProcess* process) const;
    void ask(Running& app, Clock::time_point since, std::chrono::milliseconds bound);
    void answered(Running& app, std::uint32_t pong);
    void noteEnded(const AppProcess& process);
    // Ends the app as the person asked: at once when it has not been answering.
    void endAsked(Running& app);

    LaunchSettings settings_;
    Patience patience_;
    // Before the apps, so that it outlives them.
    AppGroupGuard guard_;
    std::vector<Running> running_;
    std::uint32_t serial_ = 0;
    std::map<std::uint32_t, wire::toDevice::CommandDone> answers_;
    std::deque<std::pair<pid_t, std::string>> ends_;
};

}  // namespace kt8::device
