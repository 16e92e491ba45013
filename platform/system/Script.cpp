#include "platform/system/Script.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/Result.h"

namespace kt8::script {

namespace {

// A line or word as a message quotes it: whole when short, else its start and its length, so that
// a line of many kilobytes still gives a reason one can read.
std::string excerpt(std::string_view text) {
    constexpr std::size_t kShown = 60;
    // A text of up to 80 bytes stays whole, since the ellipsis and byte count would use up most of
    // what so small a cut saves.
    if (text.size() <= kShown + 20) return std::string(text);
    // The cut may land in the middle of a UTF-8 sequence, so it backs up over continuation bytes
    // to the start of that character.
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return std::string(text.substr(0, cut)) + "… (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string Failure::message() const { return "line " + std::to_string(line) + " `" + excerpt(text) + "`: " + reason; }

namespace {

// `quoted` keeps a quoted text apart from a bare word with the same letters: `"at"` is a title,
// while `at` introduces a point.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into words and quoted texts; a `#` outside quotes ends the line.
Result<std::vector<Token>> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        // Reached only between tokens. Inside quotes a `#` is ordinary text, and inside a word it
        // ends the word, so `home#note` is the command `home`.
        if (c == '#') break;
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\') {
                    // The end of the line is tested first, so a trailing backslash is reported
                    // without reading past the line.
                    if (i == line.size() || (line[i] != '"' && line[i] != '\\' && line[i] != 'n'))
                        return Error("only \\\", \\\\ and \\n may follow a backslash");
                    const char escaped = line[i++];
                    token.text.push_back(escaped == 'n' ? '\n' : escaped);
                } else {
                    token.text.push_back(q);
                }
            }
            if (!closed) return Error("unterminated quoted text");
            // Without this, `"a""b"` would pass as two texts with nothing between them.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#')
                return Error("a space must follow quoted text");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#' && line[i] != '"')
                token.text.push_back(line[i++]);
            if (i < line.size() && line[i] == '"') return Error("a quote inside a word");
        }
        // An empty quoted text still makes a token, so `""` counts as an argument.
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::optional<double> number(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, which rejects `12px`, and the value must be finite, because
    // `from_chars` also accepts `inf` and `nan`.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Point> point(const Token& token) {
    if (token.quoted) return std::nullopt;
    // Splits at the first comma, so `1,2,3` fails on `2,3` as a number. A space after the comma
    // fails too, because `tokenize` has already split the word there.
    const std::size_t comma = token.text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto x = number(std::string_view(token.text).substr(0, comma));
    auto y = number(std::string_view(token.text).substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

// Reads one command's arguments; every failure is a sentence about this line.
class Arguments {
public:
    // The tokens come without the command word, which `parse` has removed. Each reader below moves
    // `next_` on only when its argument is good, so a failure message can still quote the token at
    // fault.
    explicit Arguments(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    bool done() const { return next_ >= tokens_.size(); }
    const std::string& reason() const { return reason_; }

    std::optional<std::string> text(const char* what) {
        if (done() || !tokens_[next_].quoted) return fail(std::string("expected ") + what + " in double quotes");
        return tokens_[next_++].text;
    }
    // A bare word.
    std::optional<std::string> word(const char* what) {
        if (done() || tokens_[next_].quoted) return fail(std::string("expected ") + what);
        return tokens_[next_++].text;
    }
    // A file name, quoted or a bare word.
    std::optional<std::string> file() {
        // The empty test matters for `""`, which is a token but names no file.
        if (done() || tokens_[next_].text.empty()) return fail("expected a file name");
        return tokens_[next_++].text;
    }
    std::optional<Point> at(const char* what) {
        if (done()) return fail(std::string("expected ") + what + " as X,Y");
        auto p = point(tokens_[next_]);
        if (!p) return fail(std::string("expected ") + what + " as X,Y, not `" + excerpt(tokens_[next_].text) + "`");
        ++next_;
        return p;
    }
    // Both bounds are inclusive. A caller that must leave one out, as `pinch` does with 0, checks
    // for it afterwards.
    std::optional<double> value(const char* what, double low, double high) {
        if (done()) return fail(std::string("expected ") + what);
        auto v = tokens_[next_].quoted ? std::nullopt : number(tokens_[next_].text);
        if (!v)
            return fail(std::string("expected ") + what + " as a number, not `" + excerpt(tokens_[next_].text) + "`");
        if (*v < low || *v > high)
            return fail(std::string(what) + " must be within " + shortest(low) + ".." + shortest(high));
        ++next_;
        return v;
    }
    bool nextIsQuoted() const { return !done() && tokens_[next_].quoted; }
    // `at X,Y` when it follows; false only when `at` is there without a good point.
    bool optionalAt(std::optional<Point>& where, const char* what) {
        // Anything but a bare `at` is left in place with `where` untouched; if no later reader
        // takes it, `end` reports it as unexpected.
        if (done() || tokens_[next_].quoted || tokens_[next_].text != "at") return true;
        ++next_;
        where = at(what);
        // Once `at` has been read, a point is required, so `pinch 2 at` is an error and not a
        // pinch with the default place.
        return where.has_value();
    }
    // Called after a command has read all it wants, so that extra words are an error and not
    // silently ignored.
    bool end() {
        if (done()) return true;
        fail("unexpected `" + tokens_[next_].text + "`");
        return false;
    }

    // The first reason is kept, as the one nearest the cause. Returning `nullopt` lets a reader of
    // any optional type record the reason and fail in one statement.
    std::nullopt_t fail(std::string reason) {
        if (reason_.empty()) reason_ = std::move(reason);
        return std::nullopt;
    }

private:
    static std::string shortest(double v) {
        char buffer[32];
        // `to_chars` without a precision gives the shortest text that reads back as the same
        // value, so a bound of 100 prints as `100`.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, result.ptr);
    }

    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    std::string reason_;
};

constexpr double kMaxPinchScale = 100;
constexpr double kMaxRadians = 1000;
constexpr double kMaxDragSteps = 10000;
constexpr double kMaxScrollPoints = 10000;
constexpr double kMaxIdleSeconds = 3600;

std::optional<Action> action(const std::string& verb, Arguments& args) {
    if (verb == "tap") {
        if (!args.nextIsQuoted()) {
            auto p = args.at("a point");
            if (!p) return std::nullopt;
            return TapPoint{*p};
        }
        TapElement tap;
        auto text = args.text("the element's title");
        if (!text || !args.optionalAt(tap.fraction, "the fraction of the element")) return std::nullopt;
        if (tap.fraction && (tap.fraction->x < 0 || tap.fraction->x > 1 || tap.fraction->y < 0 || tap.fraction->y > 1))
            return args.fail("the fraction of the element must be within 0..1");
        tap.text = *text;
        return tap;
    }
    if (verb == "press") {
        if (!args.nextIsQuoted()) {
            auto p = args.at("a point");
            if (!p) return std::nullopt;
            return PressPoint{*p};
        }
        auto text = args.text("the element's title");
        if (!text) return std::nullopt;
        return PressElement{*text};
    }
    if (verb == "move") {
        auto to = args.at("the point to move the finger to");
        if (!to) return std::nullopt;
        return MoveHeld{*to};
    }
    if (verb == "release") return Release{};
    if (verb == "drag") {
        Drag drag;
        auto from = args.at("the start point");
        auto to = from ? args.at("the end point") : std::nullopt;
        if (!to) return std::nullopt;
        drag.from = *from;
        drag.to = *to;
        if (!args.done()) {
            auto steps = args.value("the number of steps", 1, kMaxDragSteps);
            if (!steps) return std::nullopt;
            if (*steps != std::floor(*steps)) return args.fail("the number of steps must be whole");
            drag.steps = static_cast<int>(*steps);
        }
        return drag;
    }
    if (verb == "pinch") {
        Pinch pinch;
        auto scale = args.value("the scale", 0, kMaxPinchScale);
        if (!scale || !args.optionalAt(pinch.at, "the centre")) return std::nullopt;
        if (*scale == 0) return args.fail("the scale must be above 0");
        pinch.scale = *scale;
        return pinch;
    }
    if (verb == "rotate") {
        Rotate rotate;
        auto radians = args.value("the angle in radians", -kMaxRadians, kMaxRadians);
        if (!radians || !args.optionalAt(rotate.at, "the centre")) return std::nullopt;
        rotate.radians = *radians;
        return rotate;
    }
    if (verb == "scroll") {
        Scroll scroll;
        auto dy = args.value("the distance in points", -kMaxScrollPoints, kMaxScrollPoints);
        if (!dy || !args.optionalAt(scroll.at, "the point")) return std::nullopt;
        scroll.dy = *dy;
        return scroll;
    }
    if (verb == "slide") {
        auto text = args.text("the control's title");
        auto fraction = text ? args.value("the fraction", 0, 1) : std::nullopt;
        if (!fraction) return std::nullopt;
        return Slide{*text, *fraction};
    }
    if (verb == "pick") {
        auto name = args.text("the photo's file name");
        if (!name) return std::nullopt;
        return Pick{*name};
    }
    if (verb == "wait") return Wait{};
    if (verb == "expect-alert") {
        auto title = args.text("the alert's title");
        if (!title) return std::nullopt;
        return ExpectAlert{*title};
    }
    if (verb == "expect-title") {
        auto text = args.text("the title");
        if (!text) return std::nullopt;
        return ExpectTitle{*text};
    }
    if (verb == "type") {
        auto text = args.text("the text to type");
        if (!text) return std::nullopt;
        return Type{*text};
    }
    if (verb == "expect-text") {
        auto label = args.text("the text view's title");
        auto text = label ? args.text("the text it holds") : std::nullopt;
        if (!text) return std::nullopt;
        return ExpectText{*label, *text};
    }
    if (verb == "home") return Home{};
    if (verb == "open" || verb == "quit") {
        auto app = args.text("the app's name");
        if (!app) return std::nullopt;
        if (verb == "open") return Open{*app};
        return Quit{*app};
    }
    if (verb == "turn") {
        auto way = args.word("portrait or landscape");
        if (!way) return std::nullopt;
        if (*way == "portrait") return Turn{Orientation::Portrait};
        if (*way == "landscape") return Turn{Orientation::Landscape};
        return args.fail("expected portrait or landscape, not `" + excerpt(*way) + "`");
    }
    if (verb == "idle") {
        auto seconds = args.value("the seconds", 0, kMaxIdleSeconds);
        if (!seconds) return std::nullopt;
        return Idle{*seconds};
    }
    if (verb == "screenshot" || verb == "dump") {
        auto file = args.file();
        if (!file) return std::nullopt;
        if (verb == "dump") return Dump{*file};
        return Screenshot{*file};
    }
    return args.fail("unknown command `" + verb + "`");
}

}  // namespace

// The inverse of the quoting that `tokenize` reads: a quote, a backslash and a newline are
// escaped, so any text without other line-breaking needs stays on one script line.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

bool isDeviceAction(const Action& action) {
    // The answer depends on the type the action holds, not its values; a new command type is
    // sorted by whether it satisfies `DeviceCommand`.
    return std::visit([](const auto& command) { return DeviceCommand<std::decay_t<decltype(command)>>; }, action);
}

Parsed parse(std::string_view source) {
    Parsed parsed;
    int number = 0;
    while (!source.empty()) {
        const std::size_t newline = source.find('\n');
        std::string_view line = source.substr(0, newline);
        // The last line may lack a newline; then the rest of the source is consumed, which ends
        // the loop.
        source.remove_prefix(newline == std::string_view::npos ? source.size() : newline + 1);
        // Counted before blank and comment lines are skipped, so the number matches the line in
        // the script.
        ++number;
        // Drops the carriage return of a CRLF ending, which would otherwise become part of the
        // last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        auto tokens = tokenize(line);
        std::string reason;
        std::optional<Action> parsedAction;
        if (!tokens) {
            reason = tokens.error();
        } else if (tokens->empty()) {
            continue;
        } else if (tokens->front().quoted) {
            reason = "a line starts with a command";
        } else {
            // Copied, because the erase below destroys the token it comes from.
            const std::string verb = tokens->front().text;
            tokens->erase(tokens->begin());
            Arguments args(std::move(*tokens));
            parsedAction = action(verb, args);
            // A well-formed command with something after it is dropped here, so it takes the same
            // failure path as a malformed one.
            if (parsedAction && !args.end()) parsedAction.reset();
            if (!parsedAction) reason = args.reason();
        }
        if (!parsedAction) {
            // Parsing stops at the first bad line, and `failure` is then set with no commands
            // beside it.
            parsed.commands.clear();
            parsed.failure = Failure{number, std::string(line), reason};
            return parsed;
        }
        parsed.commands.push_back(Command{number, std::string(line), std::move(*parsedAction)});
    }
    return parsed;
}

}  // namespace kt8::script
