#pragma once
// The device's shell: the home screen, the app switcher, which app is in front, and where input
// goes. Input arrives in screen points and goes to the home screen, the switcher or the front
// app; nothing here waits for an app. Opening an app puts it in front at once (the screen shows
// its launch image until its first frame), and what is sent to an app is only sent: whether it
// answers in time is the supervisor's to judge. Home and the switcher therefore always answer at
// once, whatever an app is doing.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/AppSupervisor.h"
#include "platform/device/AppSwitcher.h"
#include "platform/device/HomeScreen.h"
#include "platform/deviceimage/InstalledApps.h"
#include "platform/foundation/Result.h"

namespace kt8::device {

struct DeviceSetup {
    std::filesystem::path root;
    std::string modelName;  // "phone" or "pad"
    gfx::Size portraitPoints;
    double scale = 2;
    std::vector<InstalledApp> apps;
    Patience patience;
};

enum class Showing { Home, App, Switcher };

class DeviceShell {
public:
    explicit DeviceShell(DeviceSetup setup);

    Showing showing() const { return showing_; }
    const std::filesystem::path& deviceRoot() const { return setup_.root; }
    const std::vector<InstalledApp>& apps() const { return setup_.apps; }
    const Patience& patience() const { return setup_.patience; }
    // The front app's process while an app is in front.
    AppProcess* frontApp() const;
    // Running apps, most recently in front first.
    std::vector<AppProcess*> runningApps() const { return supervisor_.running(); }
    bool isPortrait() const { return orientation_ == 1; }
    gfx::Size screenPoints() const;
    double scale() const { return setup_.scale; }
    // The installed app's icon, by its place in `apps()`.
    const std::optional<gfx::Bitmap>& iconOf(std::size_t app) const { return icons_[app]; }
    const HomeScreen& homeScreen() const { return *home_; }
    // The switcher's cards for the running apps; with their pictures only when `withPictures`.
    std::vector<SwitcherCard> switcherCards(bool withPictures) const;

    // Puts the named app in front, starting it when it does not run (or ran and ended); answers
    // why it could not.
    Result<void> open(const std::string& name);
    void home();
    void showSwitcher();
    // Ends the named app's process; answers why it could not.
    Result<void> quit(const std::string& name);
    // 1 portrait, 3 landscape. The apps are told; the screen follows as they draw again.
    void turn(int orientation);

    // A finger in screen points.
    void touch(int finger, wire::TouchPhase phase, gfx::Point point);
    void scroll(gfx::Point point, gfx::Point delta);
    // Sends one script line to the front app; its answer comes, under the serial given, to
    // `supervisor().takeAnswer`. A line longer than a message carries is refused with its length.
    Result<std::uint32_t> sendCommand(const std::string& line);
    // Text typed on the host's keyboard, and the keys it names, for the front app's keyboard.
    void typeText(const std::string& text);
    void pressKey(wire::Key key);

    // Reads what the apps sent without waiting, ends those past their bound, and notices apps
    // that ended; an app that ended in front leaves the device at its home screen.
    void pump();
    AppSupervisor& supervisor() { return supervisor_; }
    const AppSupervisor& supervisor() const { return supervisor_; }

    // Changes whenever what the shell shows changes (not with an app's frames).
    std::uint64_t generation() const { return generation_; }

private:
    void bringToFront(AppProcess* process);
    void leaveFront();
    void layOutHome();
    void touchSwitcher(wire::TouchPhase phase, gfx::Point point);

    DeviceSetup setup_;
    AppSupervisor supervisor_;
    int orientation_ = 1;
    Showing showing_ = Showing::Home;
    std::uint64_t generation_ = 1;
    std::vector<std::optional<gfx::Bitmap>> icons_;
    std::optional<HomeScreen> home_;
    std::optional<std::size_t> homeTouchStart_;
    std::optional<SwitcherHit> switcherTouchStart_;
};

}  // namespace kt8::device
