/*
 * Turns XML number text into values and back. Both parsers first trim XML whitespace, then deal
 * with what std::from_chars would refuse or misread (a plus sign, a hex prefix, a second sign),
 * and finally require it to consume all that is left, so a partial match is a failure. Both
 * formatters end in the same small std::to_chars helper, apart from zero reals.
 */
#include "platform/foundation/plist/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace plist::detail {
namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

template <typename T>
std::string toText(T value, auto... format) {
    // The longest texts, such as a negative real with 17 digits and a three-digit exponent, take
    // about 24 characters, so the buffer has room to spare.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format...);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string_view trimXmlSpace(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<Integer> parseInteger(std::string_view text) {
    text = trimXmlSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // "-0x10" reaches here as "0x10" and reads as -16. A bare "0x" is too short, stays decimal and
    // fails because parsing stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars would take a second sign for us; the text may only carry one.
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (!negative) return Integer::fromUnsigned(magnitude);
    // This is 2^63, the size of INT64_MIN. It has no positive int64_t counterpart, so it gets its
    // own branch below instead of being negated.
    constexpr auto smallestMagnitude = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    if (magnitude > smallestMagnitude) return std::nullopt;
    if (magnitude == smallestMagnitude) return Integer(std::numeric_limits<std::int64_t>::min());
    return Integer(-static_cast<std::int64_t>(magnitude));
}

std::optional<double> parseReal(std::string_view text) {
    text = trimXmlSpace(text);
    // from_chars takes a minus but not a plus. Once the plus is gone, "+-1" would pass as -1,
    // hence the inner check.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number outside double's range, such as "1e999", is an error here, not infinity.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string formatInteger(Integer value) {
    if (value.isNegative()) return toText(*value.asSigned());
    return toText(*value.asUnsigned());
}

std::string formatReal(double value) {
    // Negative zero equals 0.0, so only the sign bit tells them apart.
    if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";
    return toText(value, std::chars_format::general, 17);
}

}  // namespace plist::detail
