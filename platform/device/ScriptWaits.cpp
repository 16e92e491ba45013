#include "platform/device/ScriptWaits.h"

#include <poll.h>

#include <algorithm>
#include <functional>

#include "platform/device/EndingSignals.h"

namespace kt8::device {

namespace {

using Clock = std::chrono::steady_clock;

// Sleeps until an app has news, the next bound runs out, `until` comes or a signal asks the
// device to end, whichever is first.
void sleepUntilNews(const DeviceShell& shell, Clock::time_point until) {
    if (const auto deadline = shell.supervisor().nextDeadline()) until = std::min(until, *deadline);
    std::vector<pollfd> watch;
    for (int descriptor : shell.supervisor().descriptors()) watch.push_back({descriptor, POLLIN, 0});
    if (const int ending = endingSignalDescriptor(); ending >= 0) watch.push_back({ending, POLLIN, 0});
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    ::poll(watch.data(), watch.size(), static_cast<int>(std::max<std::int64_t>(0, left.count())));
}

// Pumps the shell until `done` says yes about the front app, `process`; fails when the app ended
// (the supervisor ends it once its bound has passed), `patience` ran out first or a signal asks
// the device to end.
Result<void> waitForFront(DeviceShell& shell, AppProcess* process, std::chrono::milliseconds patience,
                          const std::function<bool()>& done) {
    const pid_t pid = process->pid();
    const std::string name = process->app().name;
    const auto end = Clock::now() + patience;
    while (true) {
        shell.pump();
        if (std::ranges::none_of(shell.runningApps(), [&](const AppProcess* app) { return app->pid() == pid; }))
            return Error("the app " + name + " " + shell.supervisor().endOf(pid).value_or("ended"));
        if (done()) return {};
        if (const auto signal = endingSignal()) return Error("the device is ending on " + signalName(*signal));
        if (Clock::now() >= end) {
            shell.supervisor().endUnanswering(process, patience);
            continue;
        }
        sleepUntilNews(shell, end);
    }
}

}  // namespace

Result<void> openAndWait(DeviceShell& shell, const std::string& name) {
    if (auto opened = shell.open(name); !opened) return opened;
    AppProcess* front = shell.frontApp();
    if (!front) return Error("the app " + name + " did not come to the front");
    if (auto shown = waitForFront(shell, front, shell.patience().launch, [&] { return front->framesShown() > 0; });
        !shown)
        return shown;
    // The first frame may come before the app has taken in what it was sent with its start (a
    // turn); once it has settled, the screen shows the app as it stands.
    return playAndWait(shell, "wait");
}

Result<void> playAndWait(DeviceShell& shell, const std::string& line) {
    const auto serial = shell.sendCommand(line);
    if (!serial) return Error(serial.error());
    AppProcess* front = shell.frontApp();
    std::optional<wire::toDevice::CommandDone> answer;
    if (auto answered = waitForFront(shell, front, shell.patience().answer,
                                     [&] { return (answer = shell.supervisor().takeAnswer(*serial)).has_value(); });
        !answered)
        return answered;
    if (!answer->ok) return Error(answer->reason);
    return {};
}

void turnAndWait(DeviceShell& shell, int orientation) {
    shell.turn(orientation);
    if (shell.frontApp()) (void)playAndWait(shell, "wait");
}

void idleFor(DeviceShell& shell, std::chrono::milliseconds length) {
    const auto end = Clock::now() + length;
    while (Clock::now() < end && !endingSignal()) {
        shell.pump();
        sleepUntilNews(shell, end);
    }
    shell.pump();
}

}  // namespace kt8::device
