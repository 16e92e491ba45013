#include "platform/system/ScriptPlayer.h"

#include "platform/foundation/AtomicWrite.h"
#include "platform/graphics/png_codec.h"
#include "platform/keyboard/KeyboardTyping.h"
#include "platform/system/ElementFinder.h"
#include "platform/system/ViewDump.h"
#include "platform/uikit/UITextView.h"

namespace kt8 {

namespace {

using namespace kt8::script;

// The step count a slide gives to Fingers::drag, equal to the default of a scripted drag.
constexpr int kSlideSteps = 10;
// How far ahead settling waits for timers; work that keeps setting timers beyond it (a key held
// down) is not waited for.
constexpr double kSettleHorizon = 1;

CGPoint pointOf(const Point& p) { return CGPointMake(static_cast<CGFloat>(p.x), static_cast<CGFloat>(p.y)); }

CGPoint centreOf(CGRect r) { return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)); }

}  // namespace

// The app is kept by reference, so it must outlive the player.
ScriptPlayer::ScriptPlayer(UIApplication& app, std::filesystem::path outputFolder)
    : app_(app), fingers_(app), outputFolder_(std::move(outputFolder)) {}

std::optional<Failure> ScriptPlayer::play(const std::vector<Command>& commands) {
    // The first command too must meet a settled screen, as the app may still have deferred work
    // when play() is called.
    settle();
    for (const Command& command : commands) {
        const Result<void> played = perform(command.action);
        // Settles before looking at the result, so a failed command also leaves the app at rest
        // when play() returns.
        settle();
        if (!played) return Failure{command.line, command.text, played.error()};
    }
    return std::nullopt;
}

void ScriptPlayer::settle() {
    runUntilIdle(app_);
    if (fingers_.holding()) return;
    RunLoopClock& clock = app_.clock();
    const double deadline = clock.now() + kSettleHorizon;
    for (auto wait = app_.secondsUntilNextTimer(); wait && clock.now() + *wait <= deadline;
         wait = app_.secondsUntilNextTimer()) {
        clock.sleepFor(*wait);
        runUntilIdle(app_);
    }
}

// Needs a key window, which it does not test for: the handlers that call it are reached only
// through the template that has already found one.
CGPoint ScriptPlayer::screenCentre() const { return centreOf(app_.keyWindow()->bounds()); }

Result<void> ScriptPlayer::writeFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    // The path operator drops the folder when `name` is absolute, so such a file goes exactly
    // where it says.
    const std::filesystem::path path = outputFolder_ / name;
    if (const auto written = atomicWriteFile(path, bytes); !written)
        return Error("cannot write " + path.string() + ": " + written.error());
    return {};
}

// The constraint makes this template the better match for a device command than the open one
// below, so no window is looked for before refusing.
template <script::DeviceCommand Command>
Result<void> ScriptPlayer::perform(const Command&) {
    return Error("only the device plays this");
}

template <class AppCommand>
Result<void> ScriptPlayer::perform(const AppCommand& command) {
    UIWindow* window = app_.keyWindow();
    if (!window) return Error("the app shows no window");
    // The second argument selects the handler for this exact command type. A new type added to
    // Action without a handler or a place in DeviceCommand therefore fails to compile here.
    return perform(command, *window);
}

Result<void> ScriptPlayer::perform(const Action& action) {
    // The visited command has its concrete type, for which the templates match exactly and win
    // over a conversion back to Action; otherwise this call would return to itself without end.
    return std::visit([this](const auto& command) { return perform(command); }, action);
}

Result<void> ScriptPlayer::perform(const TapElement& tap, UIWindow& window) {
    UIView* element = findElement(&window, tap.text);
    if (!element) return Error("no visible element titled " + script::quoted(tap.text));
    const CGRect frame = screenFrameOf(element);
    // A fraction counts from the frame's top left corner: 0.25,0.5 in a frame at (20, 100) of 200
    // by 40 taps (70, 120).
    fingers_.tap(tap.fraction ? CGPointMake(frame.origin.x + frame.size.width * static_cast<CGFloat>(tap.fraction->x),
                                            frame.origin.y + frame.size.height * static_cast<CGFloat>(tap.fraction->y))
                              : centreOf(frame));
    return {};
}

Result<void> ScriptPlayer::perform(const TapPoint& tap, UIWindow& window) {
    if (!CGRectContainsPoint(window.bounds(), pointOf(tap.at))) return Error("the point is outside the screen");
    fingers_.tap(pointOf(tap.at));
    return {};
}

Result<void> ScriptPlayer::perform(const PressElement& press, UIWindow& window) {
    if (fingers_.holding()) return Error("a finger is already down; release it first");
    UIView* element = findElement(&window, press.text);
    if (!element) return Error("no visible element titled " + script::quoted(press.text));
    fingers_.press(centreOf(screenFrameOf(element)));
    return {};
}

Result<void> ScriptPlayer::perform(const PressPoint& press, UIWindow& window) {
    if (fingers_.holding()) return Error("a finger is already down; release it first");
    if (!CGRectContainsPoint(window.bounds(), pointOf(press.at))) return Error("the point is outside the screen");
    fingers_.press(pointOf(press.at));
    return {};
}

Result<void> ScriptPlayer::perform(const MoveHeld& move, UIWindow& window) {
    if (!fingers_.holding()) return Error("no finger is down to move; press puts one down");
    if (!CGRectContainsPoint(window.bounds(), pointOf(move.to))) return Error("the point is outside the screen");
    fingers_.moveHeld(pointOf(move.to));
    return {};
}

Result<void> ScriptPlayer::perform(const Release&, UIWindow&) {
    if (!fingers_.holding()) return Error("no finger is down to release");
    fingers_.release();
    return {};
}

Result<void> ScriptPlayer::perform(const Drag& drag, UIWindow& window) {
    // Only the start has to be on the screen; the end is passed on unchecked, so a drag may run
    // off the edge.
    if (!CGRectContainsPoint(window.bounds(), pointOf(drag.from))) return Error("the drag starts outside the screen");
    fingers_.drag(pointOf(drag.from), pointOf(drag.to), drag.steps);
    return {};
}

Result<void> ScriptPlayer::perform(const Pinch& pinch, UIWindow&) {
    fingers_.pinch(pinch.at ? pointOf(*pinch.at) : screenCentre(), static_cast<CGFloat>(pinch.scale));
    return {};
}

Result<void> ScriptPlayer::perform(const Rotate& rotate, UIWindow&) {
    fingers_.rotate(rotate.at ? pointOf(*rotate.at) : screenCentre(), static_cast<CGFloat>(rotate.radians));
    return {};
}

Result<void> ScriptPlayer::perform(const Scroll& scroll, UIWindow& window) {
    const CGPoint at = scroll.at ? pointOf(*scroll.at) : screenCentre();
    // Tested before the wheel is turned, so the script's author can tell a point off the screen
    // from a place where nothing scrolls.
    if (!CGRectContainsPoint(window.bounds(), at)) return Error("the point is outside the screen");
    if (!window.scrollWheel(at, CGPointMake(0, static_cast<CGFloat>(scroll.dy)))) return Error("nothing scrolls there");
    return {};
}

Result<void> ScriptPlayer::perform(const Slide& slide, UIWindow& window) {
    UIView* control = findElement(&window, slide.text);
    if (!control) return Error("no visible control titled " + script::quoted(slide.text));
    // Being found by title is not enough: without the adjustable trait the drag would be played on
    // something that has no thumb to move.
    if (!(control->accessibilityTraits() & UIAccessibilityTraitAdjustable))
        return Error(script::quoted(slide.text) + " is not a slider");
    const CGRect frame = screenFrameOf(control);
    const CGFloat y = CGRectGetMidY(frame);
    // Starts one point inside the left edge so that the touch lands on the control. For a frame at
    // x 20, 200 wide, a fraction of 0.5 drags from x 21 to x 120, at mid height throughout.
    fingers_.drag(CGPointMake(frame.origin.x + 1, y),
                  CGPointMake(frame.origin.x + frame.size.width * static_cast<CGFloat>(slide.fraction), y),
                  kSlideSteps);
    return {};
}

Result<void> ScriptPlayer::perform(const Pick& pick, UIWindow& window) {
    // PhotoAlbumCell sets its accessibility label to the photo's file name, which is the title
    // looked for here.
    UIView* cell = findElement(&window, pick.fileName);
    if (!cell) return Error("no photo " + script::quoted(pick.fileName) + " in an open photo picker");
    fingers_.tap(centreOf(screenFrameOf(cell)));
    return {};
}

// Every command ends by settling, which is all a wait asks for.
Result<void> ScriptPlayer::perform(const Wait&, UIWindow&) { return {}; }

Result<void> ScriptPlayer::perform(const ExpectAlert& expect, UIWindow& window) {
    UIView* alert = shownAlert(&window);
    if (!alert) return Error("no alert is shown");
    const auto title = titleOf(alert);
    // `title` is optional, and an absent one differs from every string, so an alert without a
    // title fails even when an empty title is expected.
    if (title != expect.title)
        return Error("the alert shown is titled " + script::quoted(title.value_or("")) + ", not " +
                     script::quoted(expect.title));
    return {};
}

Result<void> ScriptPlayer::perform(const ExpectTitle& expect, UIWindow& window) {
    if (!findVisibleElement(&window, expect.text))
        return Error("nothing titled " + script::quoted(expect.text) + " is visible");
    return {};
}

Result<void> ScriptPlayer::perform(const Type& typing, UIWindow&) { return typeText(typing.text); }

Result<void> ScriptPlayer::perform(const ExpectText& expect, UIWindow& window) {
    UIView* element = findVisibleElement(&window, expect.label);
    if (!element) return Error("nothing titled " + script::quoted(expect.label) + " is visible");
    const auto* textView = dynamic_cast<const UITextView*>(element);
    if (!textView) return Error(script::quoted(expect.label) + " is not a text view");
    const std::string& held = textView->text()->string();
    // The whole text must match, byte for byte, line breaks and case included.
    if (held != expect.text)
        return Error("the text view " + script::quoted(expect.label) + " holds " + script::quoted(held) + ", not " +
                     script::quoted(expect.text));
    return {};
}

Result<void> ScriptPlayer::perform(const Screenshot& shot, UIWindow&) {
    auto frame = app_.renderIfNeeded(true);
    if (!frame) return Error("the screen could not be drawn");
    const std::vector<std::uint8_t> png = gfx::encodePNG(*frame);
    // An empty result counts as failure, so no empty picture file is written.
    if (png.empty()) return Error("the screenshot could not be encoded");
    return writeFile(shot.file, png);
}

Result<void> ScriptPlayer::perform(const Dump& dump, UIWindow& window) {
    const std::string json = screenTreeJSON(&window) + "\n";
    // The span only views the bytes of `json`, which must therefore stay alive until writeFile
    // returns.
    return writeFile(dump.file, std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
}

}  // namespace kt8
