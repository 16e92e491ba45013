#include "platform/system/ScriptPlayer.h"

#include <cmath>

#include "platform/foundation/AtomicWrite.h"
#include "platform/graphics/png_codec.h"
#include "platform/keyboard/KeyboardTyping.h"
#include "platform/system/ElementFinder.h"
#include "platform/system/ViewDump.h"
#include "platform/uikit/UITextView.h"

namespace kt8 {

namespace {

using namespace kt8::script;

constexpr int kGestureSteps = 10;
constexpr CGFloat kPinchStartDistance = 60;
constexpr CGFloat kRotateDistance = 80;
// How far ahead settling waits for timers; work that keeps setting timers beyond it (a key held
// down) is not waited for.
constexpr double kSettleHorizon = 1;

// Text in double quotes as a script writes it.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

CGPoint pointOf(const Point& p) { return CGPointMake(static_cast<CGFloat>(p.x), static_cast<CGFloat>(p.y)); }

CGPoint centreOf(CGRect r) { return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)); }

std::vector<CGPoint> line(CGPoint from, CGPoint to, int steps) {
    std::vector<CGPoint> path{from};
    for (int i = 1; i <= steps; ++i) {
        const CGFloat t = static_cast<CGFloat>(i) / static_cast<CGFloat>(steps);
        path.push_back(CGPointMake(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
    }
    return path;
}

// A finger at `distance` from `centre` in the direction `angle`.
CGPoint polar(CGPoint centre, CGFloat distance, CGFloat angle) {
    return CGPointMake(centre.x + distance * std::cos(angle), centre.y + distance * std::sin(angle));
}

}  // namespace

ScriptPlayer::ScriptPlayer(UIApplication& app, std::filesystem::path outputFolder)
    : app_(app), outputFolder_(std::move(outputFolder)) {}

std::optional<Failure> ScriptPlayer::play(const std::vector<Command>& commands) {
    settle();
    for (const Command& command : commands) {
        const Result<void> played = perform(command.action);
        settle();
        if (!played) return Failure{command.line, command.text, played.error()};
    }
    return std::nullopt;
}

void ScriptPlayer::runUntilIdle() {
    while (app_.runPendingWork()) {}
}

void ScriptPlayer::settle() {
    runUntilIdle();
    RunLoopClock& clock = app_.clock();
    const double deadline = clock.now() + kSettleHorizon;
    for (auto wait = app_.secondsUntilNextTimer(); wait && clock.now() + *wait <= deadline;
         wait = app_.secondsUntilNextTimer()) {
        clock.sleepFor(*wait);
        runUntilIdle();
    }
}

CGPoint ScriptPlayer::screenCentre() const { return centreOf(app_.keyWindow()->bounds()); }

void ScriptPlayer::tapAt(CGPoint point) { moveFingers({{point, point}}); }

void ScriptPlayer::moveFingers(const std::vector<std::vector<CGPoint>>& paths) {
    std::size_t length = 0;
    for (const auto& path : paths) length = std::max(length, path.size());
    // Every finger reaches its last point before any lifts: a two-finger gesture ends when its
    // first finger comes up, and must have seen the other one's last move by then.
    for (std::size_t step = 0; step <= length; ++step) {
        const UITouchPhase phase = step == 0        ? UITouchPhaseBegan
                                   : step == length ? UITouchPhaseEnded
                                                    : UITouchPhaseMoved;
        for (std::size_t finger = 0; finger < paths.size(); ++finger) {
            const auto& path = paths[finger];
            app_.touch(static_cast<int>(finger), phase, path[std::min(step, path.size() - 1)]);
        }
        // Timers wait: a key held down must not repeat between two steps of a tap.
        runUntilIdle();
    }
}

Result<void> ScriptPlayer::writeFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path path = outputFolder_ / name;
    if (const auto written = atomicWriteFile(path, bytes); !written)
        return Error("cannot write " + path.string() + ": " + written.error());
    return {};
}

template <class DeviceCommand>
requires std::same_as<DeviceCommand, Home> || std::same_as<DeviceCommand, Open> || std::same_as<DeviceCommand, Quit> ||
    std::same_as<DeviceCommand, Turn> || std::same_as<DeviceCommand, Idle>
        Result<void> ScriptPlayer::perform(const DeviceCommand&) {
    return Error("only the device plays this");
}

template <class AppCommand>
Result<void> ScriptPlayer::perform(const AppCommand& command) {
    UIWindow* window = app_.keyWindow();
    if (!window) return Error("the app shows no window");
    return perform(command, *window);
}

Result<void> ScriptPlayer::perform(const Action& action) {
    return std::visit([this](const auto& command) { return perform(command); }, action);
}

Result<void> ScriptPlayer::perform(const TapElement& tap, UIWindow& window) {
    UIView* element = findElement(&window, tap.text);
    if (!element) return Error("no visible element titled " + quoted(tap.text));
    const CGRect frame = screenFrameOf(element);
    tapAt(tap.fraction ? CGPointMake(frame.origin.x + frame.size.width * static_cast<CGFloat>(tap.fraction->x),
                                     frame.origin.y + frame.size.height * static_cast<CGFloat>(tap.fraction->y))
                       : centreOf(frame));
    return {};
}

Result<void> ScriptPlayer::perform(const TapPoint& tap, UIWindow& window) {
    if (!CGRectContainsPoint(window.bounds(), pointOf(tap.at))) return Error("the point is outside the screen");
    tapAt(pointOf(tap.at));
    return {};
}

Result<void> ScriptPlayer::perform(const Drag& drag, UIWindow& window) {
    if (!CGRectContainsPoint(window.bounds(), pointOf(drag.from))) return Error("the drag starts outside the screen");
    moveFingers({line(pointOf(drag.from), pointOf(drag.to), drag.steps)});
    return {};
}

Result<void> ScriptPlayer::perform(const Pinch& pinch, UIWindow&) {
    const CGPoint centre = pinch.at ? pointOf(*pinch.at) : screenCentre();
    std::vector<CGPoint> left, right;
    for (int i = 0; i <= kGestureSteps; ++i) {
        const CGFloat t = static_cast<CGFloat>(i) / kGestureSteps;
        const CGFloat half = kPinchStartDistance / 2 * (1 + (static_cast<CGFloat>(pinch.scale) - 1) * t);
        left.push_back(CGPointMake(centre.x - half, centre.y));
        right.push_back(CGPointMake(centre.x + half, centre.y));
    }
    moveFingers({left, right});
    return {};
}

Result<void> ScriptPlayer::perform(const Rotate& rotate, UIWindow&) {
    const CGPoint centre = rotate.at ? pointOf(*rotate.at) : screenCentre();
    std::vector<CGPoint> first, second;
    for (int i = 0; i <= kGestureSteps; ++i) {
        const CGFloat angle = static_cast<CGFloat>(rotate.radians) * static_cast<CGFloat>(i) / kGestureSteps;
        first.push_back(polar(centre, kRotateDistance / 2, angle + static_cast<CGFloat>(M_PI)));
        second.push_back(polar(centre, kRotateDistance / 2, angle));
    }
    moveFingers({first, second});
    return {};
}

Result<void> ScriptPlayer::perform(const Scroll& scroll, UIWindow& window) {
    const CGPoint at = scroll.at ? pointOf(*scroll.at) : screenCentre();
    if (!CGRectContainsPoint(window.bounds(), at)) return Error("the point is outside the screen");
    if (!window.scrollWheel(at, CGPointMake(0, static_cast<CGFloat>(scroll.dy)))) return Error("nothing scrolls there");
    return {};
}

Result<void> ScriptPlayer::perform(const Slide& slide, UIWindow& window) {
    UIView* control = findElement(&window, slide.text);
    if (!control) return Error("no visible control titled " + quoted(slide.text));
    const CGRect frame = screenFrameOf(control);
    const CGFloat y = CGRectGetMidY(frame);
    moveFingers({line(CGPointMake(frame.origin.x + 1, y),
                      CGPointMake(frame.origin.x + frame.size.width * static_cast<CGFloat>(slide.fraction), y),
                      kGestureSteps)});
    return {};
}

Result<void> ScriptPlayer::perform(const Pick& pick, UIWindow& window) {
    UIView* cell = findElement(&window, pick.fileName);
    if (!cell) return Error("no photo " + quoted(pick.fileName) + " in an open photo picker");
    tapAt(centreOf(screenFrameOf(cell)));
    return {};
}

// Every command ends by settling, which is all a wait asks for.
Result<void> ScriptPlayer::perform(const Wait&, UIWindow&) { return {}; }

Result<void> ScriptPlayer::perform(const ExpectAlert& expect, UIWindow& window) {
    UIView* alert = shownAlert(&window);
    if (!alert) return Error("no alert is shown");
    const auto title = titleOf(alert);
    if (title != expect.title)
        return Error("the alert shown is titled " + quoted(title.value_or("")) + ", not " + quoted(expect.title));
    return {};
}

Result<void> ScriptPlayer::perform(const ExpectTitle& expect, UIWindow& window) {
    if (!findVisibleElement(&window, expect.text))
        return Error("nothing titled " + quoted(expect.text) + " is visible");
    return {};
}

Result<void> ScriptPlayer::perform(const Type& typing, UIWindow&) { return typeText(typing.text); }

Result<void> ScriptPlayer::perform(const ExpectText& expect, UIWindow& window) {
    UIView* element = findVisibleElement(&window, expect.label);
    if (!element) return Error("nothing titled " + quoted(expect.label) + " is visible");
    const auto* textView = dynamic_cast<const UITextView*>(element);
    if (!textView) return Error(quoted(expect.label) + " is not a text view");
    const std::string& held = textView->text()->string();
    if (held != expect.text)
        return Error("the text view " + quoted(expect.label) + " holds " + quoted(held) + ", not " +
                     quoted(expect.text));
    return {};
}

Result<void> ScriptPlayer::perform(const Screenshot& shot, UIWindow&) {
    auto frame = app_.renderIfNeeded(true);
    if (!frame) return Error("the screen could not be drawn");
    const std::vector<std::uint8_t> png = gfx::encodePNG(*frame);
    if (png.empty()) return Error("the screenshot could not be encoded");
    return writeFile(shot.file, png);
}

Result<void> ScriptPlayer::perform(const Dump& dump, UIWindow& window) {
    const std::string json = screenTreeJSON(&window) + "\n";
    return writeFile(dump.file, std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
}

}  // namespace kt8
