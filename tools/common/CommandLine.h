#pragma once
// Small command-line helpers shared by the kt8 programs.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"

namespace kt8::cli {

// Arguments after the program (and command) name, consumed front to back.
class Arguments {
public:
    Arguments(int argc, char** argv, int first);
    static Arguments of(std::vector<std::string> args);
    bool empty() const { return next_ >= args_.size(); }
    std::string_view peek() const { return args_[next_]; }
    std::string take() { return args_[next_++]; }
    // The value after an option, or the reason when it is missing.
    Result<std::string> valueOf(std::string_view option);

private:
    Arguments() = default;
    std::vector<std::string> args_;
    std::size_t next_ = 0;
};

// Numbers separated by commas ("10,20,300,200"); nothing unless there are exactly `count`.
std::optional<std::vector<double>> parseNumberList(std::string_view text, std::size_t count);

// The build's folder of libraries, next to the folder holding this program.
std::filesystem::path buildLibFolder();

int fail(const std::string& message);

}  // namespace kt8::cli
