#include "platform/device/DeviceScript.h"

#include <cmath>
#include <iostream>

#include "platform/device/EndingSignals.h"
#include "platform/device/ScreenComposer.h"
#include "platform/device/ScriptWaits.h"
#include "platform/foundation/AtomicWrite.h"
#include "platform/graphics/png_codec.h"
#include "platform/system/Script.h"

namespace kt8::device {

namespace {

namespace fs = std::filesystem;
using namespace kt8::script;

constexpr std::size_t kMaxScriptBytes = 1 << 20;

// One handler per command the device plays itself; the rest goes to the front app.
class DevicePlayer {
public:
    DevicePlayer(DeviceShell& shell, fs::path outputFolder)
        : shell_(shell), composer_(shell), outputFolder_(std::move(outputFolder)) {}

    Result<void> play(const Command& command) {
        Result<void> played = std::visit([&](const auto& action) { return perform(action, command); }, command.action);
        if (played) {
            if (std::holds_alternative<PressElement>(command.action) ||
                std::holds_alternative<PressPoint>(command.action))
                fingerDown_ = true;
            else if (std::holds_alternative<Release>(command.action))
                fingerDown_ = false;
        }
        return played;
    }

    // A script that ends with a finger down lifts it, so that what the app does on a release (a
    // key typed, a button pressed) is done before the device goes on.
    void liftFinger() {
        if (fingerDown_ && shell_.frontApp()) (void)playAndWait(shell_, "release");
        fingerDown_ = false;
    }

private:
    Result<void> perform(const Home&, const Command&) {
        shell_.home();
        return {};
    }
    Result<void> perform(const Open& open, const Command&) { return openAndWait(shell_, open.app); }
    Result<void> perform(const Quit& quit, const Command&) { return shell_.quit(quit.app); }
    Result<void> perform(const Turn& turn, const Command&) {
        turnAndWait(shell_, turn.to == Orientation::Landscape ? 3 : 1);
        return {};
    }
    Result<void> perform(const Idle& idle, const Command&) {
        // Rounded to whole milliseconds: 0.25 s becomes 250, and 1.0006 s becomes 1001.
        idleFor(shell_, std::chrono::milliseconds(std::llround(idle.seconds * 1000)));
        return {};
    }
    // An app may still be drawing what the last command set going; the screenshot waits until
    // it has settled and its last frame is in.
    Result<void> perform(const Screenshot& shot, const Command&) {
        // With the home screen up there is no app to wait for, so the screen is taken as it
        // stands.
        if (shell_.frontApp())
            if (auto settled = playAndWait(shell_, "wait"); !settled) return settled;
        const auto screen = composer_.screen();
        if (!screen) return Error("the screen could not be drawn");
        const std::vector<std::uint8_t> png = gfx::encodePNG(*screen);
        if (png.empty()) return Error("the screenshot could not be encoded");
        return write(shot.file, png);
    }
    // The app writes the dump; it is told where, since its current folder is not the script's.
    Result<void> perform(const Dump& dump, const Command&) {
        return playAndWait(shell_, "dump " + script::quoted((outputFolder_ / dump.file).string()));
    }
    // Overload resolution prefers the plain functions above, so this catches just the actions
    // without one. A new action type compiles without a handler and goes to the app as its
    // original text.
    template <class Action>
    Result<void> perform(const Action&, const Command& command) {
        return playAndWait(shell_, command.text);
    }

    Result<void> write(const std::string& name, std::span<const std::uint8_t> bytes) {
        // An absolute `name` replaces the output folder here, as the path operator `/` does.
        const fs::path path = outputFolder_ / name;
        if (const auto written = atomicWriteFile(path, bytes); !written)
            return Error("cannot write " + path.string() + ": " + written.error());
        return {};
    }

    DeviceShell& shell_;
    ScreenComposer composer_;
    fs::path outputFolder_;
    bool fingerDown_ = false;
};

}  // namespace

int playDeviceScript(DeviceShell& shell, const fs::path& script, const fs::path& outputFolder) {
    std::string source;
    if (!readWholeFile(script, kMaxScriptBytes, source)) {
        std::cerr << "script: cannot read the script " << script.string() << " (missing, unreadable or over 1 MiB)\n";
        return 1;
    }
    const Parsed parsed = parse(source);
    if (parsed.failure) {
        std::cerr << "script: " << script.string() << ": " << parsed.failure->message() << "\n";
        return 1;
    }
    DevicePlayer player(shell, outputFolder);
    for (const Command& command : parsed.commands) {
        if (endingSignal()) return 1;
        if (const auto played = player.play(command); !played) {
            std::cerr << "script: " << script.string() << ": "
                      << Failure{command.line, command.text, played.error()}.message() << "\n";
            player.liftFinger();
            return 1;
        }
    }
    player.liftFinger();
    return 0;
}

}  // namespace kt8::device
