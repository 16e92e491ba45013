/*
 * Ties the host's command-line options to the structure that holds them, through callbacks that
 * store each value as it is parsed, and turns orientation names into numbers for the options and
 * for commands read later.
 */
#include "platform/apps/host/HostCommandLine.h"

namespace kt8 {

// The callbacks hold a reference to the structure, so it must outlive the parsing.
void addHostOptions(CLI::App& command, HostCommandLine& into) {
    // The check admits just the names orientationNamed knows, so the dereference has a value; keep
    // the two lists in step.
    command
        .add_option_function<std::string>(
            "--orientation", [&into](const std::string& name) { into.request.orientation = *orientationNamed(name); },
            "the keyboard's orientation (portrait by default)")
        ->check(cli::oneOf({"portrait", "landscape"}))
        ->type_name("portrait|landscape");
    command
        .add_option_function<std::string>(
            "--screenshot", [&into](const std::string& file) { into.request.screenshot = file; },
            "write the keyboard as a PNG")
        ->type_name("FILE");
    cli::addNumbers(
        command, "--backdrop-frame", "X,Y,W,H",
        [&into](const std::vector<double>& n) {
            into.request.backdropFrame = CGRectMake(CGFloat(n[0]), CGFloat(n[1]), CGFloat(n[2]), CGFloat(n[3]));
        },
        "initialise the keyboard's backdrop with this frame");
    // Each use takes one name, so a following word is not swallowed; repeated uses add to the set.
    command
        .add_option_function<std::vector<std::string>>(
            "--without-class",
            [&into](const std::vector<std::string>& names) {
                into.options.absentClasses.insert(names.begin(), names.end());
            },
            "leave this keyboard class out, as a system without it does (may be given again)")
        ->type_name("NAME")
        ->allow_extra_args(false);
    command.add_flag("--stdin", into.readsCommands,
                     "keep running: read \"build [portrait|landscape]\" and \"quit\", one a line, from the standard "
                     "input");
}

std::optional<int> orientationNamed(std::string_view name) {
    if (name == "portrait") return 1;
    if (name == "landscape") return 3;
    return std::nullopt;
}

}  // namespace kt8
