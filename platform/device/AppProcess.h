#pragma once
// One app running in a process of its own, as the device sees it: the program it started and what
// the device takes in from it (its socket, its frame buffer and its frames: see AppConnection).
//
// The device never trusts an app: a frame that does not fit the screen or the shared buffer is not
// read, a message of the wrong shape is dropped, an app that speaks another version of the protocol
// or leaves too much unread is ended, an app that dies or stops answering is reported by `state()`
// and the device goes on.
#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/AppConnection.h"
#include "platform/device/AppGroupGuard.h"
#include "platform/device/AppSpawn.h"
#include "platform/deviceimage/InstalledApps.h"
#include "platform/foundation/Result.h"

namespace kt8::device {

// What an app's process is told at its start.
struct LaunchSettings {
    std::filesystem::path deviceRoot;
    std::string model;  // "phone" or "pad"
    wire::ScreenPixels screen;
};

class AppProcess {
public:
    enum class State { Running, Ended };

    // Starts the app's program in a process group of its own that `guard` watches, or says why
    // it cannot be started. The guard outlives the app.
    static Result<std::unique_ptr<AppProcess>> start(const InstalledApp& app, const LaunchSettings& settings,
                                                     AppGroupGuard& guard);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    const InstalledApp& app() const { return app_; }
    pid_t pid() const { return pid_; }
    int socket() const { return connection_.socket(); }
    // Readable once the app's process has ended, though its socket may live on in what it started.
    int processDescriptor() const { return pidfd_.get(); }
    State state() const { return state_; }
    // Why the app ended ("crashed with signal 11", "ended with status 3"), once it has.
    const std::string& endReason() const { return endReason_; }

    // Fails when the message cannot be sent (its text is over the limit) or the app has gone. A
    // message the app has no room for yet waits, in order, until it reads again: it is busy, and
    // whether it still answers is for the device's bounds to judge, up to the channel's bound on
    // what may wait, past which the app is ended.
    Result<void> send(const wire::ToApp& message);
    // Sends what waited, then reads what the app sent without waiting; frames are taken (and
    // answered) here, command answers and pongs go to `onMessage`. Notices the app's end.
    void readMessages(const std::function<void(const wire::ToDevice&)>& onMessage);
    // The app's last frame, read where the app drew it (null before its first), and how many
    // frames it has shown. The app draws only into its other surface until the device has taken
    // its next frame, so the pixels stay as they are until the next call of `readMessages`.
    const gfx::Bitmap* lastFrame() const { return connection_.lastFrame(); }
    std::uint32_t framesShown() const { return connection_.framesShown(); }
    // Where frame `to` differs from frame `from` (counted as framesShown counts them): the damage
    // of the frames in between and of `to`. Nothing (all of it may differ) when one of them changed
    // the frame's size or they are more than are remembered.
    std::optional<gfx::Damage> changesBetween(std::uint32_t from, std::uint32_t to) const {
        return connection_.changesBetween(from, to);
    }
    std::optional<gfx::Damage> changesSince(std::uint32_t frames) const {
        return changesBetween(frames, framesShown());
    }

    // Closes the app's socket, which ends its run loop, and waits up to `patience` for it to
    // exit before killing it. Either way what it started ends with it: its whole group is killed.
    void quit(std::chrono::milliseconds patience);
    // Ends the app and its group at once (it stopped answering); `reason` is what `endReason`
    // will say.
    void kill(const std::string& reason);

private:
    AppProcess(InstalledApp app, SpawnedApp spawned, wire::Descriptor socket, wire::ScreenPixels screen,
               AppGroupGuard& guard)
        : app_(std::move(app)), pid_(spawned.pid), pidfd_(std::move(spawned.pidfd)), guard_(&guard),
          connection_(std::move(socket), screen) {}
    // The channel ended: the app closed its end, or it is ended for what it said or left unread.
    void noteChannelEnd();
    void noteEnd();
    // Whether the app's process has ended, waiting up to `patience` for it.
    bool exitedWithin(std::chrono::milliseconds patience);
    // Gives the app up to `patience` to exit, ends its group and collects it; `reason` (when
    // not empty) is what `endReason` will say, else how the process ended.
    void end(std::chrono::milliseconds patience, const std::string& reason);

    InstalledApp app_;
    pid_t pid_;
    wire::Descriptor pidfd_;
    AppGroupGuard* guard_;
    AppConnection connection_;
    State state_ = State::Running;
    std::string endReason_;
};

}  // namespace kt8::device
