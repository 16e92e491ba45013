// The "script" front end: plays the file named by KT8_SCRIPT. Screenshots and dumps with relative
// names go to the current directory, as any command-line tool's output files do.
#include <cstdlib>
#include <iostream>

#include "platform/foundation/AtomicWrite.h"
#include "platform/system/LaunchEnvironment.h"
#include "platform/system/ScriptPlayer.h"

namespace kt8 {

namespace {

// The message in prepare() states this limit as 1 MiB, so the two must change together.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

// Failures in prepare() are only recorded in problem_; run() prints them and returns 1 before any
// command is played, so prepare() has to come first.
class ScriptFrontEnd : public FrontEnd {
public:
    void prepare() override {
        prepareLaunchEnvironment();
        const char* file = std::getenv("KT8_SCRIPT");
        if (!file || !*file) {
            problem_ = "KT8_SCRIPT names no script";
            return;
        }
        std::string source;
        if (!readWholeFile(file, kMaxScriptBytes, source)) {
            problem_ = std::string("cannot read the script ") + file + " (missing, unreadable or over 1 MiB)";
            return;
        }
        script::Parsed parsed = script::parse(source);
        // The commands are stored even after a parse failure, but a non-empty problem_ keeps run()
        // from playing them.
        if (parsed.failure) problem_ = std::string(file) + ": " + parsed.failure->message();
        commands_ = std::move(parsed.commands);
        name_ = file;
    }

    int run(UIApplication& app) override {
        if (!problem_.empty()) {
            std::cerr << "script: " << problem_ << "\n";
            return 1;
        }
        // With an error code, current_path returns an empty path on failure instead of throwing.
        std::error_code ec;
        ScriptPlayer player(app, std::filesystem::current_path(ec));
        if (auto failure = player.play(commands_)) {
            std::cerr << "script: " << name_ << ": " << failure->message() << "\n";
            return 1;
        }
        return 0;
    }

private:
    std::string problem_;
    std::string name_;
    std::vector<script::Command> commands_;
};

// Initialising this constant is what registers the front end, before anything asks for "script" by
// name at run time; the value itself is not read.
[[maybe_unused]] const bool registered = [] {
    registerFrontEnd("script", [] { return std::make_unique<ScriptFrontEnd>(); });
    return true;
}();

}  // namespace

}  // namespace kt8
