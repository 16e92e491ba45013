#pragma once
// The automation language: one command a line, `#` starts a comment, text in double quotes with
// \" and \\ as its only escapes, numbers in the C locale whatever the process's locale is.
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

using Action = std::variant<TapElement, TapPoint, Drag, Pinch, Rotate, Scroll, Slide, Pick, Wait, ExpectAlert, ExpectTitle, Screenshot, Dump>;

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

}  // namespace kt8::script
