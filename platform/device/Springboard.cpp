/*
 * Starts apps as processes, keeps them in running_ with the latest opened first, and passes
 * touches, script lines and turns on to them as messages. showing_ says which view is up, and
 * frontApp() is the first of running_ only while that is an app. open(), command() and turn() wait
 * in waitFor() for the app, whereas pump() and watch() make one pass per call. generation_ rises
 * when the view changes. ended() and quit() take a process out of running_ and so destroy it:
 * pointers to it must not be used afterwards.
 */
#include "platform/device/Springboard.h"

#include <poll.h>

#include <algorithm>
#include <utility>

#include "platform/foundation/NSLog.h"
#include "platform/graphics/png_codec.h"

namespace kt8::device {

namespace {

namespace toApp = wire::toApp;
namespace toDevice = wire::toDevice;
using wire::TouchPhase;

// How long an app that is quit may take to end by itself.
constexpr std::chrono::milliseconds kQuitPatience{2000};

}  // namespace

Springboard::Springboard(DeviceSetup setup) : setup_(std::move(setup)) {
    // icons_[i] belongs to setup_.apps[i], and layOutHome() relies on that, so the icons are
    // filled in first.
    for (const InstalledApp& app : setup_.apps) icons_.push_back(iconOf(app));
    layOutHome();
}

void Springboard::layOutHome() {
    home_.emplace(screenPoints(), scale());
    std::vector<HomeApp> apps;
    // The home screen is built anew at each turn and takes its icons over, so it gets copies and
    // icons_ keeps the originals.
    for (std::size_t i = 0; i < setup_.apps.size(); ++i)
        apps.push_back({setup_.apps[i].name, icons_[i] ? std::optional(icons_[i]->copy()) : std::nullopt});
    home_->setApps(std::move(apps));
}

Springboard::~Springboard() {
    for (auto& process : running_) process->quit(kQuitPatience);
}

std::optional<gfx::Bitmap> Springboard::iconOf(const InstalledApp& app) const {
    const auto file = iconFile(setup_.root, app);
    if (!file) return std::nullopt;
    return gfx::decodePNGFile(*file);
}

gfx::Size Springboard::screenPoints() const {
    const gfx::Size p = setup_.portraitPoints;
    return isPortrait() ? p : gfx::Size{p.height, p.width};
}

AppProcess* Springboard::frontApp() const {
    // Apps stay in running_ while the home screen or the switcher shows, so a non-empty list does
    // not by itself mean that one is in front.
    return showing_ == Showing::App && !running_.empty() ? running_.front().get() : nullptr;
}

std::vector<AppProcess*> Springboard::runningApps() const {
    std::vector<AppProcess*> out;
    for (const auto& process : running_) out.push_back(process.get());
    return out;
}

AppProcess* Springboard::running(const std::string& name) const {
    // A process that has stopped may remain in the list until ended() removes it; skipping it lets
    // open() start the app afresh.
    for (const auto& process : running_)
        if (process->app().name == name && process->state() == AppProcess::State::Running) return process.get();
    return nullptr;
}

std::vector<int> Springboard::sockets() const {
    std::vector<int> out;
    for (const auto& process : running_)
        if (process->state() == AppProcess::State::Running) out.push_back(process->socket());
    return out;
}

// Must run before showing_ or the order of running_ changes, because frontApp() depends on both.
// The pending ping is dropped with the app that owes the answer; otherwise watch() would hold the
// next front app to the old one's deadline.
void Springboard::leaveFront() {
    if (AppProcess* front = frontApp()) (void)front->send(toApp::Background{});
    unansweredPing_.reset();
}

void Springboard::bringToFront(AppProcess* process) {
    auto found = std::ranges::find_if(running_, [&](const auto& p) { return p.get() == process; });
    // Moves one process to the front and keeps the order of the rest: bringing C forward in A, B,
    // C gives C, A, B. The process must be in the list, or found + 1 would pass its end.
    std::rotate(running_.begin(), found, found + 1);
    showing_ = Showing::App;
    ++generation_;
}

Result<void> Springboard::open(const std::string& name) {
    if (AppProcess* process = running(name)) {
        if (process == frontApp()) return {};
        leaveFront();
        bringToFront(process);
        (void)process->send(toApp::Foreground{});
        return command("wait");
    }
    const auto app = std::ranges::find(setup_.apps, name, &InstalledApp::name);
    if (app == setup_.apps.end()) return Error("no app named \"" + name + "\" is installed");
    // Started before leaveFront(), so a failed start leaves the present front app undisturbed.
    auto process = AppProcess::start(*app, LaunchSettings{setup_.root, setup_.modelName});
    if (!process) return Error(process.error());
    leaveFront();
    // Taken before the move; the process object itself stays where it is when its owning pointer
    // moves into the list.
    AppProcess* started = process->get();
    running_.insert(running_.begin(), std::move(*process));
    if (!isPortrait()) (void)started->send(toApp::Turn{wire::Orientation::LandscapeRight});
    showing_ = Showing::App;
    ++generation_;
    // If this fails, ended() has already destroyed the process, so `started` must not be touched
    // on that path.
    if (auto shown = waitFor(
            started, setup_.launchPatience, [](const wire::ToDevice&) {}, [&] { return started->framesShown() > 0; });
        !shown)
        return shown;
    // The first frame may come before the app has taken in what it was sent with its start (a
    // turn); once it has settled, the screen shows the app as it stands.
    return command("wait");
}

void Springboard::home() {
    leaveFront();
    showing_ = Showing::Home;
    ++generation_;
}

void Springboard::showSwitcher() {
    leaveFront();
    showing_ = Showing::Switcher;
    ++generation_;
}

Result<void> Springboard::quit(const std::string& name) {
    AppProcess* process = running(name);
    if (!process) return Error("\"" + name + "\" is not running");
    // Set before the erase; otherwise the next app in the list would become the front one without
    // being sent Foreground.
    if (process == frontApp()) showing_ = Showing::Home;
    process->quit(kQuitPatience);
    std::erase_if(running_, [&](const auto& p) { return p.get() == process; });
    ++generation_;
    return {};
}

void Springboard::turn(int orientation) {
    if (orientation == orientation_) return;
    orientation_ = orientation;
    const toApp::Turn turn{isPortrait() ? wire::Orientation::Portrait : wire::Orientation::LandscapeRight};
    // Background apps are told as well, so they already know the orientation when they come back.
    for (const auto& process : running_) (void)process->send(turn);
    layOutHome();
    ++generation_;
    // An app that ends instead of settling has already left the screen; the device has turned all the same.
    if (frontApp()) (void)command("wait");
}

void Springboard::touch(int finger, TouchPhase phase, gfx::Point point) {
    if (AppProcess* front = frontApp()) {
        (void)front->send(toApp::Touch{finger, phase, point.x, point.y});
        return;
    }
    if (finger != 0) return;
    // A finger has no one to be told why an app did not open: the screen shows where the device is.
    if (showing_ == Showing::Home) {
        // A tap opens an app only when it begins and ends on the same one: pressing app 2 and
        // lifting over app 3 opens nothing.
        if (phase == TouchPhase::Began) homeTouchStart_ = home_->appAt(point);
        if (phase == TouchPhase::Ended && homeTouchStart_ && home_->appAt(point) == homeTouchStart_)
            (void)open(setup_.apps[*homeTouchStart_].name);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) homeTouchStart_.reset();
        return;
    }
    AppSwitcher switcher(screenPoints(), scale());
    std::vector<SwitcherCard> cards;
    // Card i stands for running_[i], which lets hit.index be used on that list below; pictures are
    // left out because only positions are asked for.
    for (const auto& process : running_) cards.push_back({process->app().name, std::nullopt, std::nullopt});
    switcher.setCards(std::move(cards));
    const SwitcherHit hit = switcher.hitAt(point);
    if (phase == TouchPhase::Began) switcherTouchStart_ = hit;
    if (phase == TouchPhase::Ended && switcherTouchStart_ == hit) {
        if (hit.kind == SwitcherHit::Kind::Home)
            home();
        else if (hit.index < running_.size()) {
            // A copy, because quit() destroys the process that holds the original while its
            // parameter still refers to the name.
            const std::string name = running_[hit.index]->app().name;
            if (hit.kind == SwitcherHit::Kind::Open)
                (void)open(name);
            else
                (void)quit(name);
        }
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) switcherTouchStart_.reset();
}

void Springboard::scroll(gfx::Point point, gfx::Point delta) {
    AppProcess* front = frontApp();
    if (!front) return;
    (void)front->send(toApp::Scroll{point.x, point.y, delta.x, delta.y});
}

Result<void> Springboard::command(const std::string& line) {
    AppProcess* front = frontApp();
    if (!front) return Error("no app is in front");
    // Commands and pings draw on one counter, so their serials differ until it wraps.
    const std::uint32_t serial = ++serial_;
    // An app that has gone is told below, where its end is noted.
    if (auto sent = front->send(toApp::Command{serial, line}); !sent && front->state() == AppProcess::State::Running)
        return sent;
    Result<void> outcome;
    bool answered = false;
    const auto onMessage = [&](const wire::ToDevice& message) {
        const auto* done = std::get_if<toDevice::CommandDone>(&message);
        // A late answer to an earlier command carries another serial and is passed over.
        if (!done || done->serial != serial) return;
        answered = true;
        if (!done->ok) outcome = Error(done->reason);
    };
    // Success here means only that an answer came; whether the app could carry out the line is in
    // `outcome`.
    if (auto done = waitFor(front, setup_.answerPatience, onMessage, [&] { return answered; }); !done) return done;
    return outcome;
}

void Springboard::typeText(const std::string& text) {
    if (AppProcess* front = frontApp()) (void)front->send(toApp::TypeText{text});
}

void Springboard::pressKey(wire::Key key) {
    if (AppProcess* front = frontApp()) (void)front->send(toApp::PressKey{key});
}

Result<void> Springboard::waitFor(AppProcess* process, std::chrono::milliseconds patience,
                                  const std::function<void(const wire::ToDevice&)>& onMessage,
                                  const std::function<bool()>& finished) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (true) {
        const std::uint32_t framesBefore = process->framesShown();
        // Messages are read and finished() is asked before the deadline and the process's state
        // are looked at, so an answer that arrives at the last moment, or just before the app
        // ends, still counts.
        process->readMessages(onMessage);
        if (process->framesShown() != framesBefore) ++generation_;
        if (finished()) return {};
        // Cut to whole milliseconds, so less than one left counts as run out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (process->state() == AppProcess::State::Running && left.count() <= 0)
            process->kill("stopped answering for " + std::to_string(patience.count() / 1000) + " s");
        if (process->state() != AppProcess::State::Running) {
            // The reason is put together first, because ended() destroys the process it is read
            // from.
            Error why("the app " + process->app().name + " " + process->endReason());
            ended(process);
            return why;
        }
        // Sleeps for at most a second at a time, so with 3200 ms left the loop looks at the
        // process again after 1000 even if its socket stays silent.
        pollfd watch{process->socket(), POLLIN, 0};
        ::poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    }
}

void Springboard::pump() {
    // runningApps() returns a separate list of pointers, so ended() can erase from running_ during
    // the loop.
    for (AppProcess* process : runningApps()) {
        const std::uint32_t before = process->framesShown();
        process->readMessages([&](const wire::ToDevice& message) {
            const auto* pong = std::get_if<toDevice::Pong>(&message);
            // Only the answer to the outstanding ping clears it; one for a ping already dropped
            // has another serial.
            if (pong && unansweredPing_ && pong->serial == unansweredPing_->first) unansweredPing_.reset();
        });
        if (process->framesShown() != before && process == frontApp()) ++generation_;
        if (process->state() != AppProcess::State::Running) ended(process);
    }
}

// Keeps at most one ping outstanding. The first call sends it, pump() clears it when the answer
// comes, and the next call then sends another. With a patience of 5 s, a ping sent at second 10
// and still unanswered at second 15 gets the app killed. pump() has to run between calls, since
// watch() itself reads nothing.
void Springboard::watch() {
    AppProcess* front = frontApp();
    if (!front) return;
    const auto now = std::chrono::steady_clock::now();
    if (!unansweredPing_) {
        unansweredPing_ = {++serial_, now};
        (void)front->send(toApp::Ping{unansweredPing_->first});
        return;
    }
    if (now - unansweredPing_->second < setup_.answerPatience) return;
    front->kill("stopped answering for " + std::to_string(setup_.answerPatience.count() / 1000) + " s");
    ended(front);
}

// The one place an app's end is told: the log gets a line, an app that was in front leaves the
// device at its home screen, and the process is let go (callers do not touch it after this).
void Springboard::ended(AppProcess* process) {
    // Written before anything changes, since it needs both the process and whether that was in
    // front.
    writeSystemLogLine("Device: " + process->app().name + " (pid " + std::to_string(process->pid()) + ") " +
                       process->endReason() + (process == frontApp() ? "; back to the home screen" : ""));
    if (process == frontApp()) {
        showing_ = Showing::Home;
        unansweredPing_.reset();
    }
    ++generation_;
    std::erase_if(running_, [&](const auto& p) { return p.get() == process; });
}

const gfx::Bitmap* Springboard::screen() {
    const auto copyOf = [](const gfx::Bitmap* bitmap) { return bitmap ? std::optional(bitmap->copy()) : std::nullopt; };
    // An app that has no frame yet does not return here, and the home screen is drawn in its
    // place.
    if (AppProcess* front = frontApp(); front && front->lastFrame()) return front->lastFrame();
    if (showing_ == Showing::Switcher) {
        AppSwitcher switcher(screenPoints(), scale());
        std::vector<SwitcherCard> cards;
        for (const auto& process : running_) {
            const auto app = std::ranges::find(setup_.apps, process->app().name, &InstalledApp::name);
            // A name that is not found gives an index equal to the number of apps, which the
            // bounds check below turns into a card without an icon.
            const std::size_t index = static_cast<std::size_t>(app - setup_.apps.begin());
            cards.push_back({process->app().name,
                             index < icons_.size() && icons_[index] ? copyOf(&*icons_[index]) : std::nullopt,
                             copyOf(process->lastFrame())});
        }
        switcher.setCards(std::move(cards));
        drawnScreen_ = switcher.draw();
    } else {
        // The result is kept in a member because a pointer to it is returned; the next drawing
        // replaces it.
        drawnScreen_ = home_->draw();
    }
    return drawnScreen_ ? &*drawnScreen_ : nullptr;
}

// The caller keeps `shown` from call to call, and it is moved on to the present frame each time.
// If it holds app 41 at frame 7 and that app is now at frame 9, the changes since 7 are returned
// and the mark becomes 41 at 9. Another app, or a view without an app frame, gives nothing,
// meaning that all of the screen may differ.
std::optional<gfx::Damage> Springboard::screenChanges(ScreenMark& shown) const {
    const AppProcess* front = frontApp();
    const ScreenMark now = front && front->lastFrame() ? ScreenMark{front->pid(), front->framesShown()} : ScreenMark{};
    const ScreenMark before = std::exchange(shown, now);
    if (now.app == 0 || now.app != before.app) return std::nullopt;
    return front->changesSince(before.frames);
}

}  // namespace kt8::device
