#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plist::detail {

constexpr bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr char32_t combineSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// XML 1.0 leaves these scalar values out of its characters, raw or referenced: the C0 controls
// other than tab, line feed and carriage return, and U+FFFE and U+FFFF. Strings may hold them.
constexpr bool xmlForbids(char32_t codePoint) {
    return (codePoint < 0x20 && codePoint != '\t' && codePoint != '\n' && codePoint != '\r') || codePoint == 0xFFFE ||
           codePoint == 0xFFFF;
}

// `codePoint` must be a Unicode scalar value (no surrogates, at most U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

struct DecodedUtf8 {
    char32_t codePoint;
    std::size_t length;  // in bytes
};

// The scalar value whose UTF-8 form starts at `at`; nullopt when the bytes there are not one
// (overlong, a surrogate, above U+10FFFF, cut short, or a stray continuation byte).
std::optional<DecodedUtf8> decodeUtf8(std::string_view text, std::size_t at);

bool isValidUtf8(std::string_view text);

// Big-endian UTF-16 code units; nullopt on an unpaired surrogate.
std::optional<std::string> utf16BigEndianToUtf8(std::span<const std::uint8_t> bytes);

}  // namespace plist::detail
