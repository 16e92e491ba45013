#include <algorithm>
#include <string_view>

#include "platform/foundation/plist/plist.h"
#include "platform/foundation/plist/readers.h"

namespace plist {
namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char expected, std::uint8_t byte) { return static_cast<std::uint8_t>(expected) == byte; });
}

// Anything that begins like a binary file is one, even when cut short inside its header.
bool looksLikeBinary(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view magic = "bplist";
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), magic.size()));
    return !head.empty() && magic.starts_with(head);
}

bool isSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isHexOrSpace(std::uint8_t c) {
    return isSpace(c) || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Both the XML form and OpenStep data ("<0fab 12>") open with '<'; only XML has markup in it.
bool looksLikeXml(std::span<const std::uint8_t> bytes) {
    // UTF-16 is either marked, or shows a zero byte beside the opening '<'.
    if (bytes.size() >= 2 &&
        (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF") || bytes[0] == 0 || bytes[1] == 0)) {
        return true;
    }
    if (startsWith(bytes, "\xEF\xBB\xBF")) bytes = bytes.subspan(3);
    const auto open = std::find_if_not(bytes.begin(), bytes.end(), isSpace);
    if (open == bytes.end() || *open != '<') return false;
    const auto close = std::find(open + 1, bytes.end(), '>');
    return !std::all_of(open + 1, close, isHexOrSpace);
}

}  // namespace

std::optional<Value> parse(std::span<const std::uint8_t> bytes, const Limits& limits) {
    if (bytes.size() > limits.maxInputBytes) return std::nullopt;
    if (looksLikeBinary(bytes)) return detail::readBinary(bytes, limits);
    if (looksLikeXml(bytes)) return detail::readXml(bytes, limits);
    return detail::readOpenStep(bytes, limits);
}

}  // namespace plist
