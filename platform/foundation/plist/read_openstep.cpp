/*
 * Parses the old text form by recursive descent, one character of lookahead deciding which kind of
 * value follows. All methods advance one shared position over the text, and each expects to be
 * called at the exact character it handles, so whitespace and comments are skipped between tokens
 * by the caller. Nesting is limited before each container is entered, because it uses the C++
 * stack. A nullopt from any level ends the whole read, and nothing is retried from an earlier
 * position.
 */
#include <string>
#include <string_view>

#include "platform/foundation/plist/readers.h"
#include "platform/foundation/plist/unicode.h"

namespace plist::detail {
namespace {

// Non-ASCII bytes are left out, so text holding them must be quoted, and bare strings need no
// UTF-8 check. A slash is allowed, so a//b is one string; "//" starts a comment only where
// skipSpace() looks for one.
bool isUnquotedChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Also serves octal: digits() rejects results that are not below its base.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The old text form: { key = value; }, ( a, b ), "quoted" or bare strings, <0fab> data.
// It has no numbers or booleans: every scalar is a string, as the platform reads it.
class OpenStepReader {
public:
    OpenStepReader(std::string_view text, const Limits& limits) : text_(text), budget_(limits) {}

    std::optional<Value> read() {
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
        if (text_.starts_with(byteOrderMark)) text_.remove_prefix(byteOrderMark.size());
        auto root = value(0);
        // Only whitespace and comments may follow the root value. A second value, or a comment
        // left open at the end, refuses the input.
        if (!root || !skipSpace() || position_ != text_.size()) return std::nullopt;
        return root;
    }

private:
    bool atEnd() const { return position_ >= text_.size(); }
    // Must not be called at the end of the text; callers test atEnd() first.
    char peek() const { return text_[position_]; }

    bool accept(char c) {
        if (atEnd() || peek() != c) return false;
        ++position_;
        return true;
    }

    // Skips whitespace and comments; false on a comment that never ends.
    bool skipSpace() {
        while (!atEnd()) {
            if (isSpace(peek())) {
                ++position_;
            } else if (text_.substr(position_).starts_with("//")) {
                const auto end = text_.find('\n', position_);
                // A line comment may end with the text itself, without a newline, unlike a block
                // comment.
                position_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(position_).starts_with("/*")) {
                const auto end = text_.find("*/", position_ + 2);
                if (end == std::string_view::npos) return false;
                position_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    std::optional<Value> value(std::size_t depth) {
        // Empty input, or a missing value as in "{ a = }" cut off after the equals sign, ends here
        // or in string().
        if (!skipSpace() || atEnd() || !budget_.takeObject()) return std::nullopt;
        switch (peek()) {
        case '{': return dictionary(depth + 1);
        case '(': return array(depth + 1);
        case '<': return data();
        default: {
            auto text = string();
            if (!text) return std::nullopt;
            return Value(std::move(*text));
        }
        }
    }

    std::optional<Value> dictionary(std::size_t depth) {
        if (!budget_.allowsDepth(depth)) return std::nullopt;
        // value() has already seen the opening brace, so it is stepped over without a check.
        ++position_;
        Dictionary result;
        while (true) {
            if (!skipSpace()) return std::nullopt;
            if (accept('}')) return Value(std::move(result));
            auto key = string();
            // Keys are quoted or bare strings only. Each pair needs its semicolon, the last one
            // too: "{ a = 1 }" is refused.
            if (!key || !skipSpace() || !accept('=')) return std::nullopt;
            auto element = value(depth);
            if (!element || !skipSpace() || !accept(';')) return std::nullopt;
            // A repeated key inserts nothing and refuses the whole input.
            if (!result.emplace(std::move(*key), std::move(*element)).second) return std::nullopt;
        }
    }

    std::optional<Value> array(std::size_t depth) {
        if (!budget_.allowsDepth(depth)) return std::nullopt;
        ++position_;
        Array result;
        while (true) {
            if (!skipSpace()) return std::nullopt;
            // Testing for the closing parenthesis at the top of the loop accepts both "()" and a
            // comma after the last element, as in "(a, )".
            if (accept(')')) return Value(std::move(result));
            auto element = value(depth);
            if (!element || !skipSpace()) return std::nullopt;
            result.push_back(std::move(*element));
            // Without a comma the next character must be the closing parenthesis, which is left
            // for the top of the loop to consume. "(a b)" therefore fails.
            if (!accept(',') && !(!atEnd() && peek() == ')')) return std::nullopt;
        }
    }

    // Hex digits in pairs; whitespace may separate the bytes.
    std::optional<Value> data() {
        ++position_;
        Data result;
        while (true) {
            while (!atEnd() && isSpace(peek())) ++position_;
            if (accept('>')) return Value(std::move(result));
            // The position never passes the end of the text, so the subtraction cannot wrap. This
            // catches data that is cut off before its closing bracket.
            if (text_.size() - position_ < 2) return std::nullopt;
            const int high = hexDigit(text_[position_]);
            const int low = hexDigit(text_[position_ + 1]);
            // Space may not split a pair: "<0 f>" fails on the blank, and an odd digit count as in
            // "<0fa>" fails on the bracket.
            if (high < 0 || low < 0) return std::nullopt;
            result.push_back(static_cast<std::uint8_t>(high * 16 + low));
            position_ += 2;
        }
    }

    std::optional<std::string> string() {
        if (atEnd()) return std::nullopt;
        if (peek() == '"' || peek() == '\'') return quoted();
        const std::size_t start = position_;
        while (!atEnd() && isUnquotedChar(peek())) ++position_;
        // A character that cannot start a string, such as a stray semicolon, leaves the position
        // unmoved and is an error, not an empty string. An empty string has to be written with
        // quotes.
        if (position_ == start) return std::nullopt;
        return std::string(text_.substr(start, position_ - start));
    }

    std::optional<std::string> quoted() {
        // The closing quote must match the opening one, so "it's" in double quotes needs no
        // escape.
        const char quote = text_[position_++];
        std::string result;
        while (true) {
            if (atEnd()) return std::nullopt;
            const char c = text_[position_++];
            if (c == quote) break;
            if (c != '\\') {
                result.push_back(c);
            } else if (!escape(result)) {
                return std::nullopt;
            }
        }
        // Raw bytes are copied unchecked in the loop, so the finished string is checked once as a
        // whole.
        if (!isValidUtf8(result)) return std::nullopt;
        return result;
    }

    // Up to `maxDigits` digits of `base`; nullopt when there is none.
    std::optional<char32_t> digits(int base, std::size_t maxDigits) {
        char32_t result = 0;
        std::size_t count = 0;
        while (count < maxDigits && !atEnd()) {
            const int digit = hexDigit(peek());
            if (digit < 0 || digit >= base) break;
            // The callers' digit limits keep this small: four hex digits reach 0xFFFF at most.
            result = result * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
            ++position_;
            ++count;
        }
        if (count == 0) return std::nullopt;
        return result;
    }

    // After a backslash: C escapes, \U with up to four hex digits of UTF-16 (surrogate pairs
    // as two escapes), up to three octal digits as a Latin-1 character, any other character as
    // itself.
    bool escape(std::string& out) {
        if (atEnd()) return false;
        const char c = peek();
        if (c >= '0' && c <= '7') {
            // The digit has only been peeked at, so digits() reads it again and always finds at
            // least one, which makes the dereference valid. \101 gives 65, the letter A, and \1012
            // gives "A2".
            appendUtf8(out, *digits(8, 3));
            return true;
        }
        ++position_;
        switch (c) {
        case 'a': out.push_back('\a'); return true;
        case 'b': out.push_back('\b'); return true;
        case 'f': out.push_back('\f'); return true;
        case 'n': out.push_back('\n'); return true;
        case 'r': out.push_back('\r'); return true;
        case 't': out.push_back('\t'); return true;
        case 'v': out.push_back('\v'); return true;
        case 'U': return unicodeEscape(out);
        default: out.push_back(c); return true;
        }
    }

    // \Ud83d\Ude00 yields U+1F600: 0x10000 + 0x3D * 0x400 + 0x200. Fewer digits are fine when
    // another character ends them, so \U41g gives "Ag". A low surrogate on its own is refused.
    bool unicodeEscape(std::string& out) {
        const auto unit = digits(16, 4);
        if (!unit || isLowSurrogate(*unit)) return false;
        if (!isHighSurrogate(*unit)) {
            appendUtf8(out, *unit);
            return true;
        }
        // The second half must follow at once, since a high surrogate alone has no UTF-8 form.
        if (!text_.substr(position_).starts_with("\\U")) return false;
        position_ += 2;
        const auto low = digits(16, 4);
        if (!low || !isLowSurrogate(*low)) return false;
        appendUtf8(out, combineSurrogates(*unit, *low));
        return true;
    }

    std::string_view text_;
    std::size_t position_ = 0;
    Budget budget_;
};

}  // namespace

// The reader works on a view of the caller's bytes and copies what it keeps, so the result does
// not depend on them.
std::optional<Value> readOpenStep(std::span<const std::uint8_t> bytes, const Limits& limits) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return OpenStepReader(text, limits).read();
}

}  // namespace plist::detail
