/*
 * Parses JSON text by recursive descent. Reader holds the text and one position that moves forward
 * as pieces are accepted; readValue picks the kind of value from the next character and calls
 * itself for the items of arrays and objects. A failure at any depth comes back as an empty
 * optional through all the levels above. parseJson then accepts the value only if nothing but
 * space follows it.
 */
#include "tests/support/Json.h"

#include <cctype>
#include <charconv>

namespace kt8::test {

namespace {

// The text is only viewed, so it must outlive the reader.
struct Reader {
    std::string_view text;
    std::size_t at = 0;

    void skipSpace() {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    }
    bool take(char c) {
        skipSpace();
        if (at < text.size() && text[at] == c) return ++at, true;
        return false;
    }
    // Only the start is compared: in "nullx" the word null is taken, and the x left over makes the
    // caller fail.
    bool takeWord(std::string_view word) {
        skipSpace();
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }

    std::optional<std::string> readString() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (at < text.size() && text[at] != '"') {
            char c = text[at++];
            if (c == '\\' && at < text.size()) {
                const char e = text[at++];
                switch (e) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case 'r': c = '\r'; break;
                case 'u': {
                    unsigned code = 0;
                    // Four characters must remain after the u, so text that is cut short here
                    // fails before anything past its end is read.
                    if (at + 4 > text.size()) return std::nullopt;
                    std::from_chars(text.data() + at, text.data() + at + 4, code, 16);
                    at += 4;
                    c = static_cast<char>(code);
                    break;
                }
                default: c = e;
                }
            }
            out.push_back(c);
        }
        if (!take('"')) return std::nullopt;
        return out;
    }

    std::optional<Json> readValue(int depth) {
        // The outermost value has depth 0, so 201 levels are read and one more fails. This bounds
        // the recursion on the stack.
        if (depth > 200) return std::nullopt;
        skipSpace();
        if (at >= text.size()) return std::nullopt;
        if (takeWord("null")) return Json{nullptr};
        if (takeWord("true")) return Json{true};
        if (takeWord("false")) return Json{false};
        if (text[at] == '"') {
            auto s = readString();
            if (!s) return std::nullopt;
            return Json{*s};
        }
        if (take('[')) {
            Json::Array items;
            // The empty array is settled first because the loop below needs an item after each
            // bracket or comma. That is also why "[1,]" fails.
            if (take(']')) return Json{items};
            do {
                auto item = readValue(depth + 1);
                if (!item) return std::nullopt;
                items.push_back(std::move(*item));
            } while (take(','));
            if (!take(']')) return std::nullopt;
            return Json{items};
        }
        if (take('{')) {
            Json::Object members;
            if (take('}')) return Json{members};
            do {
                auto key = readString();
                if (!key || !take(':')) return std::nullopt;
                auto item = readValue(depth + 1);
                if (!item) return std::nullopt;
                // emplace leaves an existing key alone, so the first of two equal keys wins:
                // {"a":1,"a":2} gives 1.
                members.emplace(*key, std::move(*item));
            } while (take(','));
            if (!take('}')) return std::nullopt;
            return Json{members};
        }
        double number = 0;
        // Whatever matched nothing above must be a number. from_chars ignores the locale and stops
        // at the first character that does not belong: for "1.5," the position moves to the comma.
        auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), number);
        if (ec != std::errc()) return std::nullopt;
        at = static_cast<std::size_t>(end - text.data());
        return Json{number};
    }
};

}  // namespace

// Throws when the value is not an array or one of its items is not a number.
std::vector<double> Json::numbers() const {
    std::vector<double> out;
    for (const Json& item : array()) out.push_back(item.number());
    return out;
}

std::optional<Json> parseJson(std::string_view text) {
    Reader reader{text};
    auto value = reader.readValue(0);
    reader.skipSpace();
    // With "1 2" the position stops at 2 while the size is 3, so the text is refused.
    if (!value || reader.at != text.size()) return std::nullopt;
    return value;
}

}  // namespace kt8::test
