#pragma once
// Plays a parsed script against a running app: finds elements, moves fingers, types on the
// keyboard, waits for the app to settle after every command, and checks and records what the
// screen shows. Commands for the device are refused: only the device plays them. A finger a line
// presses stays down across later calls to `play` until a line releases it, so one player plays
// a script that the device hands over a line at a time.
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/system/Fingers.h"
#include "platform/system/Script.h"
#include "platform/uikit/UIApplication.h"

namespace kt8 {

class ScriptPlayer {
public:
    // Relative file names of screenshots and dumps are taken from `outputFolder`.
    ScriptPlayer(UIApplication& app, std::filesystem::path outputFolder);

    // Plays the commands in order and stops at the first that fails.
    std::optional<script::Failure> play(const std::vector<script::Command>& commands);

private:
    // Each answers done, or why it failed.
    Result<void> perform(const script::Action& action);
    // The device's own commands, which the app refuses.
    template <script::DeviceCommand Command>
    Result<void> perform(const Command&);
    // Every other command acts on the app's key window, and goes to its handler below with it.
    template <class AppCommand>
    Result<void> perform(const AppCommand& command);
    Result<void> perform(const script::TapElement& tap, UIWindow& window);
    Result<void> perform(const script::TapPoint& tap, UIWindow& window);
    Result<void> perform(const script::PressElement& press, UIWindow& window);
    Result<void> perform(const script::PressPoint& press, UIWindow& window);
    Result<void> perform(const script::MoveHeld& move, UIWindow& window);
    Result<void> perform(const script::Release& release, UIWindow& window);
    Result<void> perform(const script::Drag& drag, UIWindow& window);
    Result<void> perform(const script::Pinch& pinch, UIWindow& window);
    Result<void> perform(const script::Rotate& rotate, UIWindow& window);
    Result<void> perform(const script::Scroll& scroll, UIWindow& window);
    Result<void> perform(const script::Slide& slide, UIWindow& window);
    Result<void> perform(const script::Pick& pick, UIWindow& window);
    Result<void> perform(const script::Wait& wait, UIWindow& window);
    Result<void> perform(const script::ExpectAlert& expect, UIWindow& window);
    Result<void> perform(const script::ExpectTitle& expect, UIWindow& window);
    Result<void> perform(const script::Type& typing, UIWindow& window);
    Result<void> perform(const script::ExpectText& expect, UIWindow& window);
    Result<void> perform(const script::Screenshot& shot, UIWindow& window);
    Result<void> perform(const script::Dump& dump, UIWindow& window);
    // Runs deferred work until none is left, and then the timers due within a short while (a
    // keyboard on its way up, say), sleeping for them, so the screen is the settled one. While a
    // finger is held no time is slept for: what the held finger sets going (a long press, a
    // repeating delete) comes as time passes between lines, as it would under a person's finger.
    void settle();
    Result<void> writeFile(const std::string& name, std::span<const std::uint8_t> bytes);
    CGPoint screenCentre() const;

    UIApplication& app_;
    Fingers fingers_;
    std::filesystem::path outputFolder_;
};

}  // namespace kt8
