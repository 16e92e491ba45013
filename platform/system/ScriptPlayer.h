#pragma once
// Plays a parsed script against a running app: finds elements, moves fingers, types on the
// keyboard, waits for the app to settle after every command, and checks and records what the
// screen shows. Commands for the device are refused: only the device plays them.
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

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
    // Each answers why it failed, or nothing.
    std::optional<std::string> perform(const script::Action& action);
    // Runs deferred work until none is left, and then the timers due within a short while (a
    // keyboard on its way up, say), sleeping for them, so the screen is the settled one.
    void settle();
    // Runs deferred work and due timers until a turn of the loop finds nothing to do.
    void runUntilIdle();
    std::optional<std::string> type(const std::string& text);
    std::optional<std::string> tapAt(CGPoint point);
    // Fingers move together along their paths: all come down at their first points, move
    // through the rest, and lift at their last.
    std::optional<std::string> moveFingers(const std::vector<std::vector<CGPoint>>& paths);
    std::optional<std::string> writeFile(const std::string& name, std::span<const std::uint8_t> bytes);
    CGPoint screenCentre() const;

    UIApplication& app_;
    std::filesystem::path outputFolder_;
};

}  // namespace kt8
