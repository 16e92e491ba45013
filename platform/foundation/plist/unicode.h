#pragma once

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

// `codePoint` must be a Unicode scalar value (no surrogates, at most U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

bool isValidUtf8(std::string_view text);

// Big-endian UTF-16 code units; nullopt on an unpaired surrogate.
std::optional<std::string> utf16BigEndianToUtf8(std::span<const std::uint8_t> bytes);

}  // namespace plist::detail
