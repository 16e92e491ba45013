#pragma once
// The automation language: one command a line, `#` starts a comment, text in double quotes with
// \", \\ and \n (a new line) as its only escapes, numbers in the C locale whatever the process's
// locale is. Some commands act on the device (its home screen, its apps, which way up it is held)
// and are played by the device; the others act inside the app in front.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kt8::script {

struct Point {
    double x = 0, y = 0;
};

// tap "TEXT" [at FX,FY]: the element titled TEXT, at its centre or at a fraction of its frame.
struct TapElement {
    std::string text;
    std::optional<Point> fraction;
};
// tap X,Y: a point of the screen.
struct TapPoint {
    Point at;
};
// press "TEXT" | press X,Y: a finger comes down on the element's centre or on the point and stays
// down while the lines after it play, until `release`; `move X,Y` moves it meanwhile.
struct PressElement {
    std::string text;
};
struct PressPoint {
    Point at;
};
struct MoveHeld {
    Point to;
};
struct Release {};
struct Drag {
    Point from, to;
    int steps = 10;
};
// Two fingers 60 points apart about `at` (the screen centre when absent) end 60*scale apart.
struct Pinch {
    double scale = 1;
    std::optional<Point> at;
};
// Two fingers 80 points apart turn about `at` by `radians`.
struct Rotate {
    double radians = 0;
    std::optional<Point> at;
};
// Turns a wheel by `dy` points over the scroll view at `at` (the screen centre when absent);
// positive shows what lies further down.
struct Scroll {
    double dy = 0;
    std::optional<Point> at;
};
// Drags the thumb of the control titled TEXT from its left end to `fraction` of its width.
struct Slide {
    std::string text;
    double fraction = 0;
};
// Taps the photo picker's cell for the named file.
struct Pick {
    std::string fileName;
};
struct Wait {};
struct ExpectAlert {
    std::string title;
};
struct ExpectTitle {
    std::string text;
};
struct Screenshot {
    std::string file;
};
struct Dump {
    std::string file;
};
// Types TEXT on the keyboard that is up, key by key as a person would: shift before a capital,
// "123" for digits and punctuation, space and return ("\n") on their own keys.
struct Type {
    std::string text;
};
// The element titled LABEL is a text view holding exactly TEXT.
struct ExpectText {
    std::string label;
    std::string text;
};

// Played by the device: back to the home screen; start or bring forward an app by its name; end
// an app's process; hold the device upright or on its side; leave it untouched for a while, its
// apps running.
struct Home {};
struct Open {
    std::string app;
};
struct Quit {
    std::string app;
};
enum class Orientation { Portrait, Landscape };
struct Turn {
    Orientation to = Orientation::Portrait;
};
struct Idle {
    double seconds = 0;
};

using Action = std::variant<TapElement, TapPoint, PressElement, PressPoint, MoveHeld, Release, Drag, Pinch, Rotate,
                            Scroll, Slide, Pick, Wait, ExpectAlert, ExpectTitle, Screenshot, Dump, Type, ExpectText,
                            Home, Open, Quit, Turn, Idle>;

// The commands the device plays rather than the app in front: the one list of them.
template <class Command>
concept DeviceCommand = std::same_as<Command, Home> || std::same_as<Command, Open> || std::same_as<Command, Quit> ||
    std::same_as<Command, Turn> || std::same_as<Command, Idle>;

bool isDeviceAction(const Action& action);

struct Command {
    int line = 0;      // 1-based
    std::string text;  // the line as written, for messages
    Action action;
};

// Where a script went wrong, and why; the message names the line by number and text.
struct Failure {
    int line = 0;
    std::string text;
    std::string reason;
    std::string message() const;
};

struct Parsed {
    std::vector<Command> commands;
    std::optional<Failure> failure;  // the first bad line; no commands are given with it
};

Parsed parse(std::string_view source);

// `text` in double quotes, escaped as the language reads it back: the one way a script line, a
// failure's reason or the device's own lines quote text.
std::string quoted(std::string_view text);

}  // namespace kt8::script
