#pragma once
// The device's own side of the screen: which app is in front, the home screen, the app switcher,
// the running apps' processes, and the screen that the window or a script sees. Input arrives
// here in screen points and goes to the home screen, the switcher or the front app.
//
// Every wait for an app is bounded. An app that crashes, or that does not answer within its
// bound, is ended, noted in the device's log, and the device shows its home screen again.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/AppProcess.h"
#include "platform/device/AppSwitcher.h"
#include "platform/device/HomeScreen.h"
#include "platform/device/InstalledApps.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/bitmap.h"

namespace kt8::device {

struct DeviceSetup {
    std::filesystem::path root;
    std::string modelName;  // "phone" or "pad"
    gfx::Size portraitPoints;
    double scale = 2;
    std::vector<InstalledApp> apps;
    // How long a launching app may take to show its first frame, and any app to answer.
    std::chrono::milliseconds launchPatience{15000};
    std::chrono::milliseconds answerPatience{15000};
};

enum class Showing { Home, App, Switcher };

class Springboard {
public:
    explicit Springboard(DeviceSetup setup);
    ~Springboard();

    Showing showing() const { return showing_; }
    const std::filesystem::path& deviceRoot() const { return setup_.root; }
    const std::vector<InstalledApp>& apps() const { return setup_.apps; }
    // The front app's process while an app is in front.
    AppProcess* frontApp() const;
    // Running apps, most recently in front first.
    std::vector<AppProcess*> runningApps() const;
    bool isPortrait() const { return orientation_ == 1; }
    gfx::Size screenPoints() const;
    double scale() const { return setup_.scale; }

    // Opens the named app, or brings it back if it runs; waits for its first frame. Answers why
    // it could not.
    Result<void> open(const std::string& name);
    void home();
    void showSwitcher();
    // Ends the named app's process; answers why it could not.
    Result<void> quit(const std::string& name);
    // 1 portrait, 3 landscape. The front app lays itself out again before this returns.
    void turn(int orientation);

    // A finger in screen points.
    void touch(int finger, wire::TouchPhase phase, gfx::Point point);
    void scroll(gfx::Point point, gfx::Point delta);
    // Plays one script line in the front app and waits for its answer; the screen shows its
    // outcome when this returns. A line longer than a message carries is refused with its length.
    Result<void> command(const std::string& line);
    // Text typed on the host's keyboard, and the keys it names, for the front app's keyboard.
    void typeText(const std::string& text);
    void pressKey(wire::Key key);

    // Reads what every app sent without waiting, and notices apps that ended.
    void pump();
    // Asks the front app whether it still answers; ends it once a question has gone unanswered
    // for longer than its bound. Call now and then.
    void watch();
    // The descriptors to wait on for news from apps.
    std::vector<int> sockets() const;

    // What the screen shows now, at device pixels.
    // The front app's last frame is handed out as it is, not copied: the window asks for it after
    // every frame. The home screen and the switcher are drawn afresh. Null when nothing can be
    // drawn; valid until the next call or the next message read from an app.
    const gfx::Bitmap* screen();
    // Which app frame the screen showed when a viewer last took it, so that the viewer can ask
    // what changed since: no app (pid 0) when the device drew the screen itself.
    struct ScreenMark {
        pid_t app = 0;
        std::uint32_t frames = 0;
    };
    // Where screen() now differs from what it was at `shown`, which is moved on to now; nothing
    // (all of it) unless both are frames of the same app.
    std::optional<gfx::Damage> screenChanges(ScreenMark& shown) const;
    // Changes with every new frame or view; the window redraws when it differs.
    std::uint64_t generation() const { return generation_; }

private:
    AppProcess* running(const std::string& name) const;
    void bringToFront(AppProcess* process);
    void leaveFront();
    void ended(AppProcess* process);
    // Reads `process`'s messages until `finished` says yes; fails when the app ended or did not
    // get there in time, in which case it is gone and the reason says so.
    Result<void> waitFor(AppProcess* process, std::chrono::milliseconds patience,
                         const std::function<void(const wire::ToDevice&)>& onMessage,
                         const std::function<bool()>& finished);
    std::optional<gfx::Bitmap> iconOf(const InstalledApp& app) const;
    // The home screen for the screen as it is held now; laid out again when the device turns.
    void layOutHome();

    DeviceSetup setup_;
    int orientation_ = 1;
    Showing showing_ = Showing::Home;
    std::vector<std::unique_ptr<AppProcess>> running_;  // most recently in front first
    std::uint32_t serial_ = 0;
    std::uint64_t generation_ = 1;
    std::vector<std::optional<gfx::Bitmap>> icons_;
    std::optional<HomeScreen> home_;
    std::optional<gfx::Bitmap> drawnScreen_;  // the home screen or the switcher, as last drawn
    std::optional<std::size_t> homeTouchStart_;
    std::optional<SwitcherHit> switcherTouchStart_;
    std::optional<std::pair<std::uint32_t, std::chrono::steady_clock::time_point>> unansweredPing_;
};

}  // namespace kt8::device
