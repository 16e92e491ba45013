// The device's screen in an SDL window, with its Home button below: SDL's events become the
// device's input (fingers as FingerMapping makes them, keys as HostKeys reads them, typed text as
// text for the app in front), and the screen's changes become uploads to one texture. The loop
// sleeps in SDL until input, news from an app, a bound that runs out or the clock's next minute.
#include "platform/device/DeviceWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <utility>

#include "platform/device/AppWaker.h"
#include "platform/device/EndingSignals.h"
#include "platform/device/FingerMapping.h"
#include "platform/device/HostKeys.h"
#include "platform/device/ScreenComposer.h"
#include "platform/deviceimage/PhotoAlbum.h"

namespace kt8::device {

namespace {

constexpr wire::TouchPhase kTouchBegan = wire::TouchPhase::Began;
constexpr wire::TouchPhase kTouchMoved = wire::TouchPhase::Moved;
constexpr wire::TouchPhase kTouchEnded = wire::TouchPhase::Ended;
constexpr wire::TouchPhase kTouchCancelled = wire::TouchPhase::Cancelled;

// Leaves room for the host's own bars around the window.
constexpr double kScreenShare = 0.9;
constexpr double kFingerRadius = 22;  // points
constexpr int kCircleSegments = 32;
// The strip below the screen that holds the Home button, and the button's size, in points.
constexpr double kHomeStripHeight = 64;
constexpr double kHomeButtonDiameter = 44;
// Two presses of Home this close together open the app switcher.
constexpr Uint32 kDoublePressMilliseconds = 400;

class DeviceWindow {
public:
    explicit DeviceWindow(DeviceShell& shell) : shell_(shell), composer_(shell) {}
    ~DeviceWindow() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }
    DeviceWindow(const DeviceWindow&) = delete;
    DeviceWindow& operator=(const DeviceWindow&) = delete;

    bool open();
    void loop();

private:
    void handle(const SDL_Event& event);
    void key(const SDL_KeyboardEvent& key);
    void pressHome();
    void turn(int orientation);
    void mouseDown(const SDL_MouseButtonEvent& button);
    void mouseMoved(gfx::Point point);
    void mouseUp();
    void wheel(const SDL_MouseWheelEvent& wheel);
    void trackpadGesture(const SDL_MultiGestureEvent& gesture);
    void trackpadEnded();
    void moveTrackpadFingers(wire::TouchPhase phase);
    void fitToScreen();
    // Uploads `frame`, only where `changed` says when it says anything and the texture is kept.
    void show(const gfx::Bitmap& frame, const std::optional<gfx::Damage>& changed);
    void present();
    void drawHomeButton();
    void drawFinger(gfx::Point point);
    gfx::Size screen() const { return shell_.screenPoints(); }
    double scale() const { return shell_.scale(); }
    // SDL gives mouse positions in the renderer's logical size: the screen's pixels, with the
    // Home strip below.
    gfx::Point pointFromPixels(int x, int y) const { return {x / scale(), y / scale()}; }
    bool onScreen(gfx::Point p) const { return p.y < screen().height; }

    int untilNextWake() const;
    std::vector<int> wakeSources() const;

    DeviceShell& shell_;
    ScreenComposer composer_;
    AppWaker waker_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    bool running_ = true;
    bool needsPresent_ = true;
    bool textureLost_ = false;
    Uint32 lastHomePress_ = 0;
    std::optional<gfx::Point> mouseFinger_, mirrorFinger_;
    gfx::Point pointer_;  // where the mouse last was over the window, button up or down
    std::optional<TrackpadFingers> trackpad_;
};

bool DeviceWindow::open() {
    const gfx::Size points{screen().width, screen().height + kHomeStripHeight};
    // Device pixels when they fit, else as large as fits, the shape kept.
    double zoom = scale();
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        zoom = std::min({zoom, kScreenShare * usable.w / points.width, kScreenShare * usable.h / points.height});
    const int width = std::max(1, static_cast<int>(std::lround(points.width * zoom)));
    const int height = std::max(1, static_cast<int>(std::lround(points.height * zoom)));

    window_ = SDL_CreateWindow("Keytint8 device", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        std::cerr << "window: " << SDL_GetError() << "\n";
        return false;
    }
    fitToScreen();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_StartTextInput();
    return true;
}

// The renderer's logical size follows the screen as the device turns; the window keeps its zoom.
void DeviceWindow::fitToScreen() {
    const int pixelWidth = static_cast<int>(std::lround(screen().width * scale()));
    const int pixelHeight = static_cast<int>(std::lround((screen().height + kHomeStripHeight) * scale()));
    // The zoom is the window's height over the screen it showed until now; the window opened at
    // its zoom, before it had shown any.
    int shownHeight = 0, height = 0;
    SDL_RenderGetLogicalSize(renderer_, nullptr, &shownHeight);
    SDL_GetWindowSize(window_, nullptr, &height);
    if (shownHeight > 0 && height > 0) {
        const double zoom = static_cast<double>(height) / shownHeight;
        SDL_SetWindowSize(window_, std::max(1, static_cast<int>(std::lround(pixelWidth * zoom))),
                          std::max(1, static_cast<int>(std::lround(pixelHeight * zoom))));
    }
    SDL_RenderSetLogicalSize(renderer_, pixelWidth, pixelHeight);
    needsPresent_ = true;
}

// Milliseconds until the loop has something to do without input or news: the status bar's clock
// turning to the next minute, or sooner the first bound on an app's answer running out.
int DeviceWindow::untilNextWake() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    auto left = ceil<milliseconds>(floor<minutes>(now) + minutes(1) - now);
    if (const auto deadline = shell_.supervisor().nextDeadline())
        left = std::min(left, ceil<milliseconds>(*deadline - steady_clock::now()));
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, std::numeric_limits<int>::max()));
}

// The apps' sockets and processes, and the signal that asks the device to end.
std::vector<int> DeviceWindow::wakeSources() const {
    std::vector<int> sources = shell_.supervisor().descriptors();
    if (const int ending = endingSignalDescriptor(); ending >= 0) sources.push_back(ending);
    return sources;
}

void DeviceWindow::loop() {
    waker_.resume(wakeSources());
    while (running_ && !endingSignal()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, untilNextWake())) {
            handle(event);
            while (running_ && SDL_PollEvent(&event)) handle(event);
        }
        if (!running_ || endingSignal()) break;
        shell_.pump();
        waker_.resume(wakeSources());
        if (composer_.changed() || std::exchange(textureLost_, false))
            if (auto frame = composer_.screen()) show(*frame, composer_.changes());
        if (std::exchange(needsPresent_, false)) present();
    }
}

void DeviceWindow::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: running_ = false; break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            running_ = false;
        else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            needsPresent_ = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        textureLost_ = true;
        break;
    case SDL_KEYDOWN: key(event.key); break;
    case SDL_TEXTINPUT:
        if (!(SDL_GetModState() & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) shell_.typeText(event.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
        pointer_ = pointFromPixels(event.button.x, event.button.y);
        if (event.button.button != SDL_BUTTON_LEFT || trackpad_) break;
        if (onScreen(pointer_))
            mouseDown(event.button);
        else
            pressHome();
        break;
    case SDL_MOUSEMOTION:
        pointer_ = pointFromPixels(event.motion.x, event.motion.y);
        if (mouseFinger_ && !trackpad_) mouseMoved(pointer_);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && mouseFinger_) {
            mouseMoved(pointFromPixels(event.button.x, event.button.y));
            mouseUp();
        }
        break;
    case SDL_MOUSEWHEEL: wheel(event.wheel); break;
    case SDL_MULTIGESTURE:
        if (event.mgesture.numFingers == 2) trackpadGesture(event.mgesture);
        break;
    case SDL_FINGERUP:
        if (trackpad_) trackpadEnded();
        break;
    case SDL_DROPFILE: {
        // A picture dropped on the window joins the album as `kt8 device add-photo` would add it.
        if (const auto added = addPhotoToAlbum(event.drop.file, shell_.deviceRoot()); !added)
            std::cerr << "not added to the album: " << added.error() << "\n";
        SDL_free(event.drop.file);
        break;
    }
    default: break;
    }
}

void DeviceWindow::key(const SDL_KeyboardEvent& key) {
    switch (hostKeyAction(key.keysym.sym, key.keysym.mod)) {
    case HostKeyAction::Home: pressHome(); break;
    case HostKeyAction::Switcher: shell_.showSwitcher(); break;
    case HostKeyAction::Turn: turn(shell_.isPortrait() ? 3 : 1); break;
    case HostKeyAction::Delete: shell_.pressKey(wire::Key::Delete); break;
    case HostKeyAction::Return: shell_.pressKey(wire::Key::Return); break;
    case HostKeyAction::CaretLeft: shell_.pressKey(wire::Key::Left); break;
    case HostKeyAction::CaretRight: shell_.pressKey(wire::Key::Right); break;
    case HostKeyAction::CaretUp: shell_.pressKey(wire::Key::Up); break;
    case HostKeyAction::CaretDown: shell_.pressKey(wire::Key::Down); break;
    case HostKeyAction::None: break;
    }
}

void DeviceWindow::pressHome() {
    const Uint32 now = SDL_GetTicks();
    if (lastHomePress_ && now - lastHomePress_ <= kDoublePressMilliseconds) {
        shell_.showSwitcher();
        lastHomePress_ = 0;
        return;
    }
    lastHomePress_ = now;
    shell_.home();
}

void DeviceWindow::turn(int orientation) {
    if (mouseFinger_) mouseUp();
    shell_.turn(orientation);
    fitToScreen();
}

void DeviceWindow::mouseDown(const SDL_MouseButtonEvent& button) {
    if (mouseFinger_) return;
    mouseFinger_ = pointFromPixels(button.x, button.y);
    shell_.touch(0, kTouchBegan, *mouseFinger_);
    if (SDL_GetModState() & KMOD_ALT) {
        mirrorFinger_ = mirroredFinger(*mouseFinger_, screen());
        shell_.touch(1, kTouchBegan, *mirrorFinger_);
    }
    needsPresent_ = true;
}

void DeviceWindow::mouseMoved(gfx::Point point) {
    mouseFinger_ = point;
    shell_.touch(0, kTouchMoved, point);
    if (mirrorFinger_) {
        mirrorFinger_ = mirroredFinger(point, screen());
        shell_.touch(1, kTouchMoved, *mirrorFinger_);
    }
    needsPresent_ = true;
}

void DeviceWindow::mouseUp() {
    shell_.touch(0, kTouchEnded, *mouseFinger_);
    if (mirrorFinger_) shell_.touch(1, kTouchEnded, *mirrorFinger_);
    mouseFinger_.reset();
    mirrorFinger_.reset();
    needsPresent_ = true;
}

void DeviceWindow::wheel(const SDL_MouseWheelEvent& wheel) {
    shell_.scroll(pointer_, wheelScroll(wheel.preciseX, wheel.preciseY, wheel.direction == SDL_MOUSEWHEEL_FLIPPED));
}

// SDL reports the fingers' centre and how their distance and angle changed; the app gets two
// fingers that do the same about that centre.
void DeviceWindow::trackpadGesture(const SDL_MultiGestureEvent& gesture) {
    const gfx::Point centre{gesture.x * screen().width, gesture.y * screen().height};
    if (!trackpad_) {
        // A touch screen's first finger also came as the mouse; it is now part of the gesture.
        if (mouseFinger_) {
            shell_.touch(0, kTouchCancelled, *mouseFinger_);
            if (mirrorFinger_) shell_.touch(1, kTouchCancelled, *mirrorFinger_);
            mouseFinger_.reset();
            mirrorFinger_.reset();
        }
        trackpad_.emplace(centre);
        moveTrackpadFingers(kTouchBegan);
    }
    trackpad_->update(centre, gesture.dDist * std::hypot(screen().width, screen().height), gesture.dTheta);
    moveTrackpadFingers(kTouchMoved);
}

void DeviceWindow::trackpadEnded() {
    moveTrackpadFingers(kTouchEnded);
    trackpad_.reset();
}

void DeviceWindow::moveTrackpadFingers(wire::TouchPhase phase) {
    const auto [first, second] = trackpad_->fingers();
    shell_.touch(0, phase, first);
    shell_.touch(1, phase, second);
    needsPresent_ = true;
}

void DeviceWindow::show(const gfx::Bitmap& frame, const std::optional<gfx::Damage>& changed) {
    const bool fresh = !texture_ || textureWidth_ != frame.width() || textureHeight_ != frame.height();
    if (fresh) {
        if (texture_) SDL_DestroyTexture(texture_);
        // cairo's ARGB32 is SDL's ARGB8888: both are native-endian 32-bit words.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width(),
                                     frame.height());
        textureWidth_ = frame.width();
        textureHeight_ = frame.height();
        if (!texture_) {
            std::cerr << "window: " << SDL_GetError() << "\n";
            return;
        }
    }
    if (fresh || !changed) {
        SDL_UpdateTexture(texture_, nullptr, frame.data(), frame.stride());
    } else {
        for (const gfx::PixelRect& r : changed->rects()) {
            const SDL_Rect area{r.x, r.y, r.width, r.height};
            SDL_UpdateTexture(texture_, &area,
                              frame.data() + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(frame.stride()) +
                                  static_cast<std::size_t>(r.x) * 4,
                              frame.stride());
        }
    }
    needsPresent_ = true;
}

void DeviceWindow::present() {
    SDL_SetRenderDrawColor(renderer_, 24, 24, 26, 255);
    SDL_RenderClear(renderer_);
    if (texture_) {
        const SDL_Rect target{0, 0, textureWidth_, textureHeight_};
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }
    drawHomeButton();
    if (mouseFinger_) drawFinger(*mouseFinger_);
    if (mirrorFinger_) drawFinger(*mirrorFinger_);
    SDL_RenderPresent(renderer_);
}

void fillCircle(SDL_Renderer* renderer, float cx, float cy, float radius, SDL_Color colour) {
    SDL_Vertex vertices[kCircleSegments + 1];
    int indices[kCircleSegments * 3];
    vertices[0] = {{cx, cy}, colour, {0, 0}};
    for (int i = 0; i < kCircleSegments; ++i) {
        const double angle = 2 * M_PI * i / kCircleSegments;
        vertices[i + 1] = {
            {cx + radius * static_cast<float>(std::cos(angle)), cy + radius * static_cast<float>(std::sin(angle))},
            colour,
            {0, 0}};
        indices[i * 3] = 0;
        indices[i * 3 + 1] = i + 1;
        indices[i * 3 + 2] = (i + 1) % kCircleSegments + 1;
    }
    SDL_RenderGeometry(renderer, nullptr, vertices, kCircleSegments + 1, indices, kCircleSegments * 3);
}

// A ring, as the device's own button is.
void DeviceWindow::drawHomeButton() {
    const float cx = static_cast<float>(screen().width / 2 * scale());
    const float cy = static_cast<float>((screen().height + kHomeStripHeight / 2) * scale());
    const float radius = static_cast<float>(kHomeButtonDiameter / 2 * scale());
    fillCircle(renderer_, cx, cy, radius, {70, 70, 70, 255});
    fillCircle(renderer_, cx, cy, radius - static_cast<float>(3 * scale()), {36, 36, 36, 255});
}

void DeviceWindow::drawFinger(gfx::Point point) {
    fillCircle(renderer_, static_cast<float>(point.x * scale()), static_cast<float>(point.y * scale()),
               static_cast<float>(kFingerRadius * scale()), {255, 255, 255, 110});
}

}  // namespace

int runDeviceWindow(DeviceShell& shell) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "window: cannot start SDL: " << SDL_GetError() << "\n";
        return 1;
    }
    int status = 0;
    {
        DeviceWindow window(shell);
        if (window.open())
            window.loop();
        else
            status = 1;
    }
    SDL_Quit();
    return status;
}

}  // namespace kt8::device
