#pragma once
// What the project's programs share about their command lines, which CLI11 reads: how a reading
// ends (the usage for --help and -h, a reason naming the argument for a bad one), the checks of
// values that say what a value must be, and handing the options read on to another program.
#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt8::cli {

// The status of a program stopped by a bad command line, or by what it was asked to do.
inline constexpr int kFailed = 2;

// Reads argv into `program`. Nothing when the program goes on; otherwise the status it ends
// with: 0 once the usage of the command asked about is printed, kFailed once a bad argument is
// named on stderr.
std::optional<int> parse(CLI::App& program, int argc, const char* const* argv);

// Says on stderr why `program` stops, and answers kFailed.
int fail(std::string_view program, std::string_view reason);

// A value that is one of `names`.
CLI::Validator oneOf(std::vector<std::string> names);
// A finite number; one above zero.
CLI::Validator number();
CLI::Validator positiveNumber();

// An option whose value is finite numbers with commas between, as many as `shape` has parts
// ("DX,DY"); `use` gets them.
CLI::Option* addNumbers(CLI::App& command, const std::string& name, const std::string& shape,
                        std::function<void(const std::vector<double>&)> use, const std::string& description);

// The arguments `command` was given, in the form another program reading the same options
// takes them, less the options named in `leftOut`.
std::vector<std::string> givenArguments(const CLI::App& command, const std::vector<std::string>& leftOut = {});

}  // namespace kt8::cli
