/*
 * Keeps one record of what the screen shows, `showing_`, and sends input by it: to the front app,
 * the switcher or the home screen. The front app is not stored but worked out from `showing_` and
 * the head of the supervisor's running list, so steps that need the old front app must run before
 * either changes. Opening, going home and showing the switcher therefore begin by sending the old
 * front app to the background. Each change to what is shown also raises `generation_`, by which a
 * viewer can tell that its picture is out of date.
 */
#include "platform/device/DeviceShell.h"

#include <algorithm>
#include <cmath>

#include "platform/device/AppIcon.h"

namespace kt8::device {

namespace {

namespace toApp = wire::toApp;
using wire::TouchPhase;

// The icon at the largest size the device shows it: on the home screen and in a launch image.
std::optional<gfx::Bitmap> loadIcon(const DeviceSetup& setup, const InstalledApp& app) {
    Result<wire::Descriptor> file = openBundleIcon(setup.root, app);
    if (!file) return std::nullopt;
    return loadAppIcon(std::move(*file), static_cast<int>(std::ceil(kHomeIconSide * setup.scale)));
}

// Portrait size whatever way the device is turned, each side rounded to the nearest pixel: 375
// points at scale 2 give 750.
wire::ScreenPixels screenPixels(const DeviceSetup& setup) {
    const auto pixels = [&](double points) { return static_cast<std::uint32_t>(std::lround(points * setup.scale)); };
    return {pixels(setup.portraitPoints.width), pixels(setup.portraitPoints.height)};
}

std::optional<gfx::Bitmap> copyOf(const gfx::Bitmap* bitmap) {
    return bitmap ? std::optional(bitmap->copy()) : std::nullopt;
}

}  // namespace

// `setup_` is declared before `supervisor_`, so it is filled first. The supervisor's settings must
// read `setup_`, because the parameter has been moved from by then.
DeviceShell::DeviceShell(DeviceSetup setup)
    : setup_(std::move(setup)),
      supervisor_(LaunchSettings{setup_.root, setup_.modelName, screenPixels(setup_)}, setup_.patience) {
    // An app without a usable icon still gets an empty entry, which keeps `icons_` in step with
    // `setup_.apps`; both are read with the same index.
    for (const InstalledApp& app : setup_.apps) icons_.push_back(loadIcon(setup_, app));
    layOutHome();
}

// The home screen is built for one screen size, so it is made anew after each turn. It needs
// `icons_` to be filled already.
void DeviceShell::layOutHome() {
    home_.emplace(screenPoints(), scale());
    std::vector<HomeApp> apps;
    for (std::size_t i = 0; i < setup_.apps.size(); ++i)
        apps.push_back({setup_.apps[i].name, copyOf(icons_[i] ? &*icons_[i] : nullptr)});
    home_->setApps(std::move(apps));
}

gfx::Size DeviceShell::screenPoints() const {
    const gfx::Size p = setup_.portraitPoints;
    return isPortrait() ? p : gfx::Size{p.height, p.width};
}

// Null on the home screen and in the switcher even while apps run, and also when the running list
// is empty.
AppProcess* DeviceShell::frontApp() const {
    const auto running = supervisor_.running();
    return showing_ == Showing::App && !running.empty() ? running.front() : nullptr;
}

std::vector<SwitcherCard> DeviceShell::switcherCards(bool withPictures) const {
    std::vector<SwitcherCard> cards;
    for (AppProcess* process : runningApps()) {
        SwitcherCard card{process->app().name, std::nullopt, std::nullopt};
        if (withPictures) {
            const auto app = std::ranges::find(setup_.apps, card.name, &InstalledApp::name);
            if (app != setup_.apps.end()) {
                // The place found in `setup_.apps` is also the icon's place.
                const auto& icon = icons_[static_cast<std::size_t>(app - setup_.apps.begin())];
                card.icon = copyOf(icon ? &*icon : nullptr);
            }
            card.snapshot = copyOf(process->lastFrame());
        }
        cards.push_back(std::move(card));
    }
    return cards;
}

// Call this before changing `showing_` or the running order; afterwards `frontApp()` would give
// null or another app, and the one being left would not be told.
void DeviceShell::leaveFront() {
    if (AppProcess* front = frontApp()) supervisor_.send(front, toApp::Background{});
}

void DeviceShell::bringToFront(AppProcess* process) {
    supervisor_.moveFirst(process);
    showing_ = Showing::App;
    ++generation_;
}

Result<void> DeviceShell::open(const std::string& name) {
    // An app that ended behind the others is noticed here and started afresh below.
    pump();
    if (AppProcess* process = supervisor_.find(name)) {
        if (process == frontApp()) return {};
        leaveFront();
        bringToFront(process);
        (void)supervisor_.sendAwaited(process, toApp::Foreground{});
        // A process that is no longer running after the send falls through to a fresh start, as if
        // it had not been found.
        if (process->state() == AppProcess::State::Running) return {};
        pump();
    }
    const auto app = std::ranges::find(setup_.apps, name, &InstalledApp::name);
    if (app == setup_.apps.end()) return Error("no app named \"" + name + "\" is installed");
    leaveFront();
    auto started = supervisor_.start(*app);
    if (!started) return Error(started.error());
    // Apps are launched with the portrait size, so one started on a turned device has to be told
    // at once.
    if (!isPortrait()) (void)supervisor_.sendAwaited(*started, toApp::Turn{wire::Orientation::LandscapeRight});
    showing_ = Showing::App;
    ++generation_;
    return {};
}

void DeviceShell::home() {
    leaveFront();
    showing_ = Showing::Home;
    ++generation_;
}

void DeviceShell::showSwitcher() {
    leaveFront();
    showing_ = Showing::Switcher;
    ++generation_;
}

Result<void> DeviceShell::quit(const std::string& name) {
    AppProcess* process = supervisor_.find(name);
    if (!process) return Error("\"" + name + "\" is not running");
    // Asked before the process is ended, while it can still be recognised as the front app.
    // Quitting from the switcher leaves the switcher showing, since no app is in front there.
    if (process == frontApp()) showing_ = Showing::Home;
    supervisor_.quit(process);
    ++generation_;
    return {};
}

// Any value but 1 counts as landscape. Repeating the current value sends nothing and leaves
// `generation_` alone.
void DeviceShell::turn(int orientation) {
    if (orientation == orientation_) return;
    orientation_ = orientation;
    const toApp::Turn turn{isPortrait() ? wire::Orientation::Portrait : wire::Orientation::LandscapeRight};
    // Apps behind the front one are told too, so they already have the right shape when they come
    // back.
    for (AppProcess* process : runningApps()) (void)supervisor_.sendAwaited(process, turn);
    layOutHome();
    ++generation_;
}

void DeviceShell::touch(int finger, TouchPhase phase, gfx::Point point) {
    if (AppProcess* front = frontApp()) {
        (void)supervisor_.sendAwaited(front, toApp::Touch{finger, phase, point.x, point.y});
        return;
    }
    // The home screen and switcher follow the first finger only; an app in front gets them all.
    if (finger != 0) return;
    if (showing_ == Showing::Switcher) return touchSwitcher(phase, point);
    // A finger has no one to be told why an app did not open: the screen shows where the device is.
    if (phase == TouchPhase::Began) homeTouchStart_ = home_->appAt(point);
    // Opens only if the finger lifts from the icon it came down on: down on 2 and up on 3 does
    // nothing. The middle test keeps a touch that began beside the icons from being read as an
    // index.
    if (phase == TouchPhase::Ended && homeTouchStart_ && home_->appAt(point) == homeTouchStart_)
        (void)open(setup_.apps[*homeTouchStart_].name);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) homeTouchStart_.reset();
}

void DeviceShell::touchSwitcher(TouchPhase phase, gfx::Point point) {
    AppSwitcher switcher(screenPoints(), scale());
    // Finding what was hit needs no pictures, so none are copied for each touch event.
    switcher.setCards(switcherCards(false));
    const SwitcherHit hit = switcher.hitAt(point);
    if (phase == TouchPhase::Began) switcherTouchStart_ = hit;
    if (phase == TouchPhase::Ended && switcherTouchStart_ == hit) {
        const auto running = runningApps();
        if (hit.kind == SwitcherHit::Kind::Home)
            home();
        else if (hit.index < running.size()) {
            // A copy, because the process it came from may be ended by the call that uses it.
            const std::string name = running[hit.index]->app().name;
            if (hit.kind == SwitcherHit::Kind::Open)
                (void)open(name);
            else
                (void)quit(name);
        }
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) switcherTouchStart_.reset();
}

void DeviceShell::scroll(gfx::Point point, gfx::Point delta) {
    if (AppProcess* front = frontApp())
        (void)supervisor_.sendAwaited(front, toApp::Scroll{point.x, point.y, delta.x, delta.y});
}

Result<std::uint32_t> DeviceShell::sendCommand(const std::string& line) {
    AppProcess* front = frontApp();
    if (!front) return Error("no app is in front");
    const std::uint32_t serial = supervisor_.nextSerial();
    // Input calls drop a failed send, but here the error goes back to the caller, who would
    // otherwise wait for an answer to a line never sent.
    if (auto sent = supervisor_.sendAwaited(front, toApp::Command{serial, line}); !sent) return Error(sent.error());
    return serial;
}

void DeviceShell::typeText(const std::string& text) {
    if (AppProcess* front = frontApp()) (void)supervisor_.sendAwaited(front, toApp::TypeText{text});
}

void DeviceShell::pressKey(wire::Key key) {
    if (AppProcess* front = frontApp()) (void)supervisor_.sendAwaited(front, toApp::PressKey{key});
}

void DeviceShell::pump() {
    supervisor_.pump([&](const AppProcess& process) -> std::string {
        // Raised for an app behind the others as well, since the switcher loses its card.
        ++generation_;
        if (&process != frontApp()) return "";
        showing_ = Showing::Home;
        return "; back to the home screen";
    });
}

}  // namespace kt8::device
