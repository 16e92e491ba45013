/*
 * Keeps one composed picture and redraws as little of it as it can. screen() records the state it
 * draws for, which changed() compares with the present one. While an app with a frame is in front,
 * only the areas it drew again are copied into the kept picture; other views are drawn whole.
 * drawnApp_, drawnFrames_ and drawnClock_ describe that picture and must be updated with it, or a
 * later partial copy would start from the wrong pixels.
 */
#include "platform/device/ScreenComposer.h"

#include <algorithm>
#include <cmath>

#include "platform/device/ScreenParts.h"
#include "platform/device/StatusBar.h"
#include "platform/graphics/bitmap_region.h"

namespace kt8::device {

namespace {

// The launch image's ground, until the app shows its own.
constexpr gfx::Color kLaunchBackground{1, 1, 1, 1};

}  // namespace

ScreenComposer::State ScreenComposer::current() const {
    std::uint64_t frames = 0;
    // Background apps count too, so a new frame that would show on a switcher card also makes the
    // state differ.
    for (const AppProcess* process : shell_.runningApps()) frames += process->framesShown();
    return {shell_.generation(), shell_.frontApp(), frames, clockText(clock_())};
}

const gfx::Bitmap* ScreenComposer::screen() {
    drawnFor_ = current();
    const std::string& clock = std::get<std::string>(*drawnFor_);
    const AppProcess* front = shell_.frontApp();
    if (front && front->lastFrame() && shell_.showing() != Showing::Switcher) {
        composeFrameOf(*front, clock);
        return drawn_ ? &*drawn_ : nullptr;
    }
    changes_.reset();
    // The picture is about to stop being an app's frame, so the next app frame must be copied
    // whole.
    drawnApp_ = 0;
    if (shell_.showing() == Showing::Switcher) {
        AppSwitcher switcher(shell_.screenPoints(), shell_.scale());
        switcher.setCards(shell_.switcherCards(true));
        drawn_ = switcher.draw();
        return drawn_ ? &*drawn_ : nullptr;
    }
    if (front)
        drawn_ = launchImage(*front);
    else
        drawn_ = shell_.homeScreen().draw();
    if (!drawn_) return nullptr;
    drawStatusBarOver(*drawn_, clock);
    return &*drawn_;
}

void ScreenComposer::composeFrameOf(const AppProcess& front, const std::string& clock) {
    const gfx::Bitmap& frame = *front.lastFrame();
    std::optional<gfx::Damage> changed;
    // A partial copy is valid only over an earlier picture of the same app at the same size; after
    // a turn or a change of app, `changed` stays empty and the whole frame is taken.
    if (drawn_ && drawnApp_ == front.pid() && drawn_->width() == frame.width() && drawn_->height() == frame.height())
        changed = front.changesSince(drawnFrames_);
    drawnApp_ = front.pid();
    drawnFrames_ = front.framesShown();
    if (!changed) {
        drawn_ = frame.copy();
        drawnClock_ = clock;
        changes_.reset();
        if (drawn_) drawStatusBarOver(*drawn_, clock);
        return;
    }
    // The bar is drawn over the app's pixels, so it is drawn again over fresh ones or not at all.
    const gfx::PixelRect bar{0, 0, frame.width(),
                             std::min(frame.height(), static_cast<int>(std::ceil(kStatusBarHeight * shell_.scale())))};
    // The bar spans the full width from y = 0, so comparing an area's top edge with the bar's
    // height is enough.
    const bool barTouched =
        std::ranges::any_of(changed->rects(), [&](const gfx::PixelRect& r) { return r.y < bar.height; });
    const bool barAgain = barTouched || clock != drawnClock_;
    // Added before the copy, so that the app's own pixels replace the old clock before the new bar
    // is drawn, and so that changes() reports the bar as well.
    if (barAgain) changed->add({0, 0, double(bar.width), double(bar.height)});
    for (const gfx::PixelRect& r : changed->rects()) gfx::copyArea(frame, *drawn_, r);
    if (barAgain) drawStatusBarOver(*drawn_, clock);
    drawnClock_ = clock;
    changes_ = std::move(changed);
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
    // An app not found in the list gets no picture, and drawAppIcon() falls back to its initial.
    const auto& picture =
        installed == apps.end() ? noIcon : shell_.iconOf(static_cast<std::size_t>(installed - apps.begin()));
    drawAppIcon(*canvas, picture, app.app().name, icon);
    return screen;
}

}  // namespace kt8::device
