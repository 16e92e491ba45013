// The "window" front end: the device's screen in an SDL window for a person. The mouse is one
// finger; Alt held when the button goes down adds a second finger mirrored about the screen's
// centre, so that pinch and rotation work with a mouse. A trackpad's two-finger gesture, where
// SDL reports one, becomes two fingers about its centre. The wheel, and a trackpad's two-finger
// scroll where SDL reports it as a wheel, scrolls what is under the pointer.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

#include "platform/frontends/FileDrop.h"
#include "platform/system/LaunchEnvironment.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

namespace kt8 {

namespace {

// The loop sleeps in SDL until input comes; it wakes this often anyway for work queued without any.
constexpr Uint32 kIdleWakeMilliseconds = 500;
// Leaves room for the host's own bars around the window.
constexpr double kScreenShare = 0.9;
constexpr CGFloat kFingerRadius = 22;                  // points
constexpr CGFloat kTrackpadFingerDistance = 60;        // points between the two synthetic fingers
constexpr CGFloat kTrackpadMinimumFingerDistance = 8;  // points
constexpr CGFloat kPointsPerWheelStep = 40;             // about three lines of text, as desktops scroll
constexpr int kCircleSegments = 32;

class DeviceWindow {
public:
    explicit DeviceWindow(UIApplication& app) : app_(app), traits_(screenTraits()) {}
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
    void mouseDown(const SDL_MouseButtonEvent& button);
    void mouseMoved(CGPoint point);
    void mouseUp();
    void wheel(const SDL_MouseWheelEvent& wheel);
    void trackpadGesture(const SDL_MultiGestureEvent& gesture);
    void trackpadEnded();
    void moveTrackpadFingers(UITouchPhase phase);
    void show(const gfx::Bitmap& frame);
    void present();
    void drawFinger(CGPoint point);
    // SDL gives mouse positions in the renderer's logical size, the screen's pixels.
    CGPoint pointFromPixels(int x, int y) const {
        return CGPointMake(static_cast<CGFloat>(x) / traits_.scale, static_cast<CGFloat>(y) / traits_.scale);
    }
    CGPoint mirrored(CGPoint p) const { return CGPointMake(traits_.size.width - p.x, traits_.size.height - p.y); }

    struct Trackpad {
        CGPoint centre;
        CGFloat distance = kTrackpadFingerDistance;
        CGFloat angle = 0;
    };

    UIApplication& app_;
    const ScreenTraits traits_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    bool running_ = true;
    bool needsPresent_ = true;
    bool needsFrame_ = false;  // the renderer lost its pictures and wants a whole new frame
    std::optional<CGPoint> mouseFinger_, mirrorFinger_;
    CGPoint pointer_;  // where the mouse last was over the window, button up or down
    std::optional<Trackpad> trackpad_;
};

bool DeviceWindow::open() {
    const int pixelWidth = static_cast<int>(std::lround(traits_.size.width * traits_.scale));
    const int pixelHeight = static_cast<int>(std::lround(traits_.size.height * traits_.scale));
    // Device pixels when they fit, else as large as fits, the shape kept.
    double zoom = traits_.scale;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        zoom = std::min({zoom, kScreenShare * usable.w / traits_.size.width, kScreenShare * usable.h / traits_.size.height});
    const int width = std::max(1, static_cast<int>(std::lround(traits_.size.width * zoom)));
    const int height = std::max(1, static_cast<int>(std::lround(traits_.size.height * zoom)));

    window_ = SDL_CreateWindow("Keytint8Settings", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_ || SDL_RenderSetLogicalSize(renderer_, pixelWidth, pixelHeight) != 0) {
        std::cerr << "window: " << SDL_GetError() << "\n";
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

void DeviceWindow::loop() {
    while (running_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kIdleWakeMilliseconds)) {
            handle(event);
            while (running_ && SDL_PollEvent(&event)) handle(event);
        }
        if (!running_) break;
        app_.runPendingWork();
        if (auto frame = app_.renderIfNeeded(std::exchange(needsFrame_, false))) show(*frame);
        if (std::exchange(needsPresent_, false)) present();
    }
}

void DeviceWindow::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        running_ = false;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) running_ = false;
        else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) needsPresent_ = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        needsFrame_ = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        pointer_ = pointFromPixels(event.button.x, event.button.y);
        if (event.button.button == SDL_BUTTON_LEFT && !trackpad_) mouseDown(event.button);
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
    case SDL_MOUSEWHEEL:
        wheel(event.wheel);
        break;
    case SDL_MULTIGESTURE:
        if (event.mgesture.numFingers == 2) trackpadGesture(event.mgesture);
        break;
    case SDL_FINGERUP:
        if (trackpad_) trackpadEnded();
        break;
    case SDL_DROPFILE:
        reportFileDrop(event.drop.file);
        SDL_free(event.drop.file);
        break;
    default:
        break;
    }
}

void DeviceWindow::mouseDown(const SDL_MouseButtonEvent& button) {
    if (mouseFinger_) return;
    mouseFinger_ = pointFromPixels(button.x, button.y);
    app_.touch(0, UITouchPhaseBegan, *mouseFinger_);
    if (SDL_GetModState() & KMOD_ALT) {
        mirrorFinger_ = mirrored(*mouseFinger_);
        app_.touch(1, UITouchPhaseBegan, *mirrorFinger_);
    }
    needsPresent_ = true;
}

void DeviceWindow::mouseMoved(CGPoint point) {
    mouseFinger_ = point;
    app_.touch(0, UITouchPhaseMoved, point);
    if (mirrorFinger_) {
        mirrorFinger_ = mirrored(point);
        app_.touch(1, UITouchPhaseMoved, *mirrorFinger_);
    }
    needsPresent_ = true;
}

void DeviceWindow::mouseUp() {
    app_.touch(0, UITouchPhaseEnded, *mouseFinger_);
    if (mirrorFinger_) app_.touch(1, UITouchPhaseEnded, *mirrorFinger_);
    mouseFinger_.reset();
    mirrorFinger_.reset();
    needsPresent_ = true;
}

// SDL counts wheel steps positive upwards and rightwards (negated where the system flips them);
// a step down shows what lies further down the content.
void DeviceWindow::wheel(const SDL_MouseWheelEvent& wheel) {
    const CGFloat flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    const CGPoint delta = CGPointMake(flip * kPointsPerWheelStep * static_cast<CGFloat>(wheel.preciseX),
                                      -flip * kPointsPerWheelStep * static_cast<CGFloat>(wheel.preciseY));
    UIWindow* window = app_.keyWindow();
    if (window && window->scrollWheel(pointer_, delta)) app_.setNeedsDisplay();
}

// SDL reports the fingers' centre and how their distance and angle changed; the app gets two
// fingers that do the same about that centre.
void DeviceWindow::trackpadGesture(const SDL_MultiGestureEvent& gesture) {
    const CGPoint centre = CGPointMake(gesture.x * traits_.size.width, gesture.y * traits_.size.height);
    if (!trackpad_) {
        // A touch screen's first finger also came as the mouse; it is now part of the gesture.
        if (mouseFinger_) {
            app_.touch(0, UITouchPhaseCancelled, *mouseFinger_);
            if (mirrorFinger_) app_.touch(1, UITouchPhaseCancelled, *mirrorFinger_);
            mouseFinger_.reset();
            mirrorFinger_.reset();
        }
        trackpad_ = Trackpad{centre};
        moveTrackpadFingers(UITouchPhaseBegan);
    }
    const CGFloat diagonal = std::hypot(traits_.size.width, traits_.size.height);
    trackpad_->centre = centre;
    trackpad_->distance = std::max(kTrackpadMinimumFingerDistance, trackpad_->distance + gesture.dDist * diagonal);
    trackpad_->angle += gesture.dTheta;
    moveTrackpadFingers(UITouchPhaseMoved);
}

void DeviceWindow::trackpadEnded() {
    moveTrackpadFingers(UITouchPhaseEnded);
    trackpad_.reset();
}

void DeviceWindow::moveTrackpadFingers(UITouchPhase phase) {
    const CGFloat dx = std::cos(trackpad_->angle) * trackpad_->distance / 2;
    const CGFloat dy = std::sin(trackpad_->angle) * trackpad_->distance / 2;
    app_.touch(0, phase, CGPointMake(trackpad_->centre.x - dx, trackpad_->centre.y - dy));
    app_.touch(1, phase, CGPointMake(trackpad_->centre.x + dx, trackpad_->centre.y + dy));
    needsPresent_ = true;
}

void DeviceWindow::show(const gfx::Bitmap& frame) {
    if (!texture_ || textureWidth_ != frame.width() || textureHeight_ != frame.height()) {
        if (texture_) SDL_DestroyTexture(texture_);
        // cairo's ARGB32 is SDL's ARGB8888: both are native-endian 32-bit words.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width(), frame.height());
        textureWidth_ = frame.width();
        textureHeight_ = frame.height();
        if (!texture_) {
            std::cerr << "window: " << SDL_GetError() << "\n";
            return;
        }
    }
    SDL_UpdateTexture(texture_, nullptr, frame.data(), frame.stride());
    needsPresent_ = true;
}

void DeviceWindow::present() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    if (mouseFinger_) drawFinger(*mouseFinger_);
    if (mirrorFinger_) drawFinger(*mirrorFinger_);
    SDL_RenderPresent(renderer_);
}

void DeviceWindow::drawFinger(CGPoint point) {
    const SDL_Color colour{255, 255, 255, 110};
    const float cx = static_cast<float>(point.x * traits_.scale), cy = static_cast<float>(point.y * traits_.scale);
    const float radius = static_cast<float>(kFingerRadius * traits_.scale);
    SDL_Vertex vertices[kCircleSegments + 1];
    int indices[kCircleSegments * 3];
    vertices[0] = {{cx, cy}, colour, {0, 0}};
    for (int i = 0; i < kCircleSegments; ++i) {
        const double angle = 2 * M_PI * i / kCircleSegments;
        vertices[i + 1] = {{cx + radius * static_cast<float>(std::cos(angle)), cy + radius * static_cast<float>(std::sin(angle))}, colour, {0, 0}};
        indices[i * 3] = 0;
        indices[i * 3 + 1] = i + 1;
        indices[i * 3 + 2] = (i + 1) % kCircleSegments + 1;
    }
    SDL_RenderGeometry(renderer_, nullptr, vertices, kCircleSegments + 1, indices, kCircleSegments * 3);
}

class WindowFrontEnd : public FrontEnd {
public:
    void prepare() override { prepareLaunchEnvironment(); }

    int run(UIApplication& app) override {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::cerr << "window: cannot start SDL: " << SDL_GetError() << "\n";
            return 1;
        }
        int status = 0;
        {
            DeviceWindow window(app);
            if (window.open()) window.loop();
            else status = 1;
        }
        SDL_Quit();
        return status;
    }
};

[[maybe_unused]] const bool registered = [] {
    registerFrontEnd("window", [] { return std::make_unique<WindowFrontEnd>(); });
    return true;
}();

}  // namespace

}  // namespace kt8
