/*
 * Converts single Unicode scalar values to and from UTF-8, and whole big-endian UTF-16 buffers to
 * UTF-8. The strict checks sit in decodeUtf8, and isValidUtf8 just walks a text by the lengths it
 * returns. The UTF-16 path joins surrogate pairs before calling appendUtf8, which checks nothing
 * itself. Bad input ends in nullopt or false, with no partial result.
 */
#include "platform/foundation/plist/unicode.h"

#include <cstddef>

namespace plist::detail {

void appendUtf8(std::string& out, char32_t codePoint) {
    const auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        byte(0xC0 | (codePoint >> 6));
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        byte(0xE0 | (codePoint >> 12));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    } else {
        byte(0xF0 | (codePoint >> 18));
        byte(0x80 | ((codePoint >> 12) & 0x3F));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    }
}

// `at` must be below text.size(): the lead byte is read unchecked, and the subtraction further
// down would otherwise wrap.
std::optional<DecodedUtf8> decodeUtf8(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80) return DecodedUtf8{lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[at + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Indexed by length, this refuses overlong forms: C0 AF decodes to 0x2F, below the 0x80 that
    // two bytes must reach.
    constexpr char32_t smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallestOfLength[length] || codePoint > 0x10FFFF || isHighSurrogate(codePoint) ||
        isLowSurrogate(codePoint)) {
        return std::nullopt;
    }
    return DecodedUtf8{codePoint, length};
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = decodeUtf8(text, i);
        if (!decoded) return false;
        i += decoded->length;
    }
    return true;
}

std::optional<std::string> utf16BigEndianToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [&bytes](std::size_t k) -> char32_t {
        return static_cast<char32_t>((bytes[2 * k] << 8) | bytes[2 * k + 1]);
    };
    for (std::size_t k = 0; k < units; ++k) {
        char32_t unit = unitAt(k);
        if (isLowSurrogate(unit)) return std::nullopt;
        if (isHighSurrogate(unit)) {
            // Testing for the last unit first keeps unitAt from reading past the end.
            if (k + 1 == units || !isLowSurrogate(unitAt(k + 1))) return std::nullopt;
            // D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step then
            // skips the low half, which would otherwise be refused as unpaired.
            unit = combineSurrogates(unit, unitAt(k + 1));
            ++k;
        }
        appendUtf8(out, unit);
    }
    return out;
}

}  // namespace plist::detail
