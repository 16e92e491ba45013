#include "platform/device/ScreenComposer.h"

#include <algorithm>

#include "platform/device/ScreenParts.h"
#include "platform/device/StatusBar.h"

namespace kt8::device {

namespace {

// The launch image's ground, until the app shows its own.
constexpr gfx::Color kLaunchBackground{1, 1, 1, 1};

}  // namespace

ScreenComposer::State ScreenComposer::current() const {
    std::uint64_t frames = 0;
    for (const AppProcess* process : shell_.runningApps()) frames += process->framesShown();
    return {shell_.generation(), shell_.frontApp(), frames, clockText(clock_())};
}

const gfx::Bitmap* ScreenComposer::screen() {
    drawnFor_ = current();
    const std::string& clock = std::get<std::string>(*drawnFor_);
    if (shell_.showing() == Showing::Switcher) {
        AppSwitcher switcher(shell_.screenPoints(), shell_.scale());
        switcher.setCards(shell_.switcherCards(true));
        drawn_ = switcher.draw();
        return drawn_ ? &*drawn_ : nullptr;
    }
    const AppProcess* front = shell_.frontApp();
    if (front && front->lastFrame())
        drawn_ = front->lastFrame()->copy();
    else if (front)
        drawn_ = launchImage(*front);
    else
        drawn_ = shell_.homeScreen().draw();
    if (!drawn_) return nullptr;
    drawStatusBarOver(*drawn_, clock);
    return &*drawn_;
}

void ScreenComposer::drawStatusBarOver(gfx::Bitmap& screen, const std::string& clock) const {
    if (std::optional<gfx::Canvas> canvas = gfx::Canvas::create(screen, shell_.scale()))
        drawStatusBar(*canvas, screen.width() / shell_.scale(), clock);
}

// A plain screen with the app's icon in the middle, shown from the moment the app is opened.
std::optional<gfx::Bitmap> ScreenComposer::launchImage(const AppProcess& app) const {
    const gfx::Size points = shell_.screenPoints();
    std::optional<gfx::Bitmap> screen = makeScreenBitmap(points, shell_.scale());
    if (!screen) return std::nullopt;
    std::optional<gfx::Canvas> canvas = gfx::Canvas::create(*screen, shell_.scale());
    if (!canvas) return std::nullopt;
    canvas->fillRect({0, 0, points.width, points.height}, kLaunchBackground);
    const auto& apps = shell_.apps();
    const auto installed = std::ranges::find(apps, app.app().name, &InstalledApp::name);
    const gfx::Rect icon{(points.width - kHomeIconSide) / 2, (points.height - kHomeIconSide) / 2, kHomeIconSide,
                         kHomeIconSide};
    static const std::optional<gfx::Bitmap> noIcon;
    const auto& picture =
        installed == apps.end() ? noIcon : shell_.iconOf(static_cast<std::size_t>(installed - apps.begin()));
    drawAppIcon(*canvas, picture, app.app().name, icon);
    return screen;
}

}  // namespace kt8::device
