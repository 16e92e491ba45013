/*
 * Turns a CLI11 reading into leave to go on or an exit status with the message already printed.
 * When a reading fails, parse has commandPath and reasonFor walk from the program down to the
 * subcommand reached, so the message names both the command and the trouble. The validators and
 * addNumbers word their own complaints, which CLI11 carries back to parse as errors.
 * givenArguments goes the other way, from a finished reading to an argument list.
 */
#include "platform/foundation/CommandLine.h"

#include <charconv>
#include <cmath>
#include <iostream>

namespace kt8::cli {

namespace {

// The (sub)command a reading reached.
const CLI::App& reachedCommand(const CLI::App& program) {
    // Without a filter, get_subcommands gives the subcommands that were parsed, so this goes down
    // the first one at each level until none is left.
    const CLI::App* at = &program;
    while (!at->get_subcommands().empty()) at = at->get_subcommands().front();
    return *at;
}

// The words that name it, as "kt8 device create".
std::string commandPath(const CLI::App& program) {
    std::string path = program.get_name();
    // Compares addresses: reachedCommand answers a node of the same tree, so the walk meets it.
    // With no subcommand given the two are equal at once and the path is the bare program name.
    for (const CLI::App* at = &program; at != &reachedCommand(program);) {
        at = at->get_subcommands().front();
        path += " " + at->get_name();
    }
    return path;
}

// "a, b or c".
std::string choiceList(const std::vector<std::string>& names) {
    std::string choices;
    // Three names give "a", then ", b", then " or c". The test for the first name comes before the
    // one for the last, so a single name gets no " or ".
    for (std::size_t i = 0; i < names.size(); ++i)
        choices += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return choices;
}

std::string quoted(const std::string& value) { return "\"" + value + "\""; }

// What is wrong, naming the argument. CLI11 tells a missing subcommand before the unknown word
// given in its place, and lists unexpected words last first: both are said here as a person would.
std::string reasonFor(const CLI::ParseError& error, const CLI::App& program) {
    const CLI::App& reached = reachedCommand(program);
    const std::vector<std::string> unexpected = program.remaining(true);
    // The command reached has no parsed subcommand below it, so a minimum above zero means the
    // required one is missing.
    if (reached.get_require_subcommand_min() > 0) {
        std::vector<std::string> names;
        // The filter that accepts everything makes CLI11 list the declared subcommands; the plain
        // call would list the parsed ones, of which there are none here.
        for (const CLI::App* command : reached.get_subcommands([](const CLI::App*) { return true; }))
            names.push_back(command->get_name());
        if (unexpected.empty()) return "a command is needed: " + choiceList(names);
        return "the command must be " + choiceList(names) + ", not " + quoted(unexpected.front());
    }
    // Other errors, such as a validator's, already carry a usable text and fall through to what().
    if (dynamic_cast<const CLI::ExtrasError*>(&error) && !unexpected.empty()) {
        const std::string& first = unexpected.front();
        return first.starts_with("-") ? "unknown option " + first : "unexpected argument " + quoted(first);
    }
    return error.what();
}

std::optional<double> finiteNumberIn(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12px" is refused. from_chars reads "inf" and "nan" as
    // numbers, which isfinite turns down, and reports "1e999" as out of range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::vector<double>> numbersIn(std::string_view text, std::size_t count) {
    std::vector<double> numbers;
    // The "<=" gives a trailing comma an empty last part: "1,2," reaches start 4, equal to its
    // size, and is refused. "1,2" moves start to 4, past its size of 3, and ends with two numbers.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const auto number = finiteNumberIn(text.substr(start, comma - start));
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        start = comma + 1;
    }
    if (numbers.size() != count) return std::nullopt;
    return numbers;
}

}  // namespace

std::optional<int> parse(CLI::App& program, int argc, const char* const* argv) {
    try {
        program.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        std::cout << program.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        const std::string command = commandPath(program);
        std::cerr << command << ": " << reasonFor(error, program) << "\nRun \"" << command
                  << " --help\" for the usage.\n";
        return kFailed;
    }
}

int fail(std::string_view program, std::string_view reason) {
    std::cerr << program << ": " << reason << "\n";
    return kFailed;
}

CLI::Validator oneOf(std::vector<std::string> names) {
    // Made before the names are moved into the lambda, which keeps its own copies because the
    // validator outlives this call.
    const std::string choices = choiceList(names);
    return CLI::Validator(
        [names = std::move(names), choices](const std::string& value) {
            if (std::find(names.begin(), names.end(), value) != names.end()) return std::string();
            return "must be " + choices + ", not " + quoted(value);
        },
        "");
}

CLI::Validator number() {
    return CLI::Validator(
        [](const std::string& value) {
            return finiteNumberIn(value) ? std::string() : "must be a number, not " + quoted(value);
        },
        "");
}

CLI::Validator positiveNumber() {
    return CLI::Validator(
        [](const std::string& value) {
            // The number is tested before it is compared, so text that is no number and a zero or
            // negative one get the same message.
            const auto number = finiteNumberIn(value);
            return number && *number > 0 ? std::string() : "must be a number above 0, not " + quoted(value);
        },
        "");
}

CLI::Option* addNumbers(CLI::App& command, const std::string& name, const std::string& shape,
                        std::function<void(const std::vector<double>&)> use, const std::string& description) {
    // One more part than commas: "DX,DY" has one comma and needs two numbers.
    const std::size_t count = std::size_t(std::count(shape.begin(), shape.end(), ',')) + 1;
    return command
        .add_option_function<std::string>(
            name,
            [name, shape, count, use = std::move(use)](const std::string& value) {
                const auto numbers = numbersIn(value, count);
                // Thrown as a CLI11 error so that parse reports it like any other bad argument;
                // `use` runs only with the full count of finite numbers.
                if (!numbers)
                    throw CLI::ValidationError(name, "must be " + shape + ", " + std::to_string(count) +
                                                         " numbers with commas between, not " + quoted(value));
                use(*numbers);
            },
            description)
        ->type_name(shape);
}

std::vector<std::string> givenArguments(const CLI::App& command, const std::vector<std::string>& leftOut) {
    std::vector<std::string> options, positionals;
    for (const CLI::Option* option : command.get_options()) {
        if (std::find(leftOut.begin(), leftOut.end(), option->get_name()) != leftOut.end()) continue;
        // An option that was not given has no results and adds nothing. One with several values is
        // repeated for each: "--tag a b" becomes "--tag a --tag b".
        for (const std::string& value : option->results()) {
            if (option->get_positional()) {
                positionals.push_back(value);
                continue;
            }
            options.push_back(option->get_name());
            // A flag takes no value, so its name alone is passed on.
            if (option->get_expected_max() > 0) options.push_back(value);
        }
    }
    // After "--" a positional that starts with a dash is still taken as one.
    if (!positionals.empty()) options.push_back("--");
    options.insert(options.end(), positionals.begin(), positionals.end());
    return options;
}

}  // namespace kt8::cli
