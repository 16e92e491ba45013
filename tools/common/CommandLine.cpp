/*
 * Copies the arguments into strings for the tools to take one by one, and gives them number
 * parsing, a library path and a common way to fail.
 */
#include "tools/common/CommandLine.h"

#include <charconv>
#include <iostream>

namespace kt8::cli {

Arguments::Arguments(int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i) args_.emplace_back(argv[i]);
}

Arguments Arguments::of(std::vector<std::string> args) {
    Arguments a;
    a.args_ = std::move(args);
    return a;
}

// An option that comes last has nothing after it to take, so the error names that option.
Result<std::string> Arguments::valueOf(std::string_view option) {
    if (empty()) return Error(std::string(option) + " needs a value");
    return take();
}

// All or nothing: "1,2.5" with a count of 2 gives both numbers, while "1,,2", "1,2," and "1x,2"
// give none, as does a list of another length.
std::optional<std::vector<double>> parseNumberList(std::string_view text, std::size_t count) {
    std::vector<double> numbers;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        double value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
        numbers.push_back(value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (numbers.size() != count) return std::nullopt;
    return numbers;
}

// A program at /x/bin/tool gets /x/lib, whatever folder it was started from.
std::filesystem::path buildLibFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "lib";
}

int fail(const std::string& message) {
    std::cerr << "kt8: " << message << "\n";
    return 2;
}

}  // namespace kt8::cli
