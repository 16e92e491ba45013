/*
 * Turns bytes into Base64 text and back. Both directions gather 24 bits in one integer, three
 * bytes on one side and four sextets on the other, and treat a shorter last group separately.
 * Decoding bad text gives nothing at all, not the part read so far.
 */
#include "platform/foundation/plist/base64.h"

#include <cstddef>

namespace plist::detail {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of `alphabet`, so the ranges must keep its order.
int sextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string encodeBase64(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t available = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (available > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (available > 2) group |= bytes[i + 2];
        out.push_back(alphabet[(group >> 18) & 0x3F]);
        out.push_back(alphabet[(group >> 12) & 0x3F]);
        // A lone last byte fills only two characters, so "M" (0x4D) becomes "TQ==".
        out.push_back(available > 1 ? alphabet[(group >> 6) & 0x3F] : '=');
        out.push_back(available > 2 ? alphabet[group & 0x3F] : '=');
    }
    return out;
}

std::optional<Data> decodeBase64(std::string_view text) {
    Data out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    std::size_t sextets = 0;
    std::size_t padding = 0;
    for (const char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int sextet = sextetOf(c);
        // After the first '=' only whitespace and more '=' may follow.
        if (sextet < 0 || padding > 0) return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(sextet);
        if (++sextets % 4 == 0) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    const std::size_t tail = sextets % 4;
    // One leftover sextet holds 6 bits, too few for a byte. Padding, when present, must complete
    // the group of four: "TQ" and "TQ==" pass, "TQ=" does not.
    if (tail == 1 || padding > 2 || (padding > 0 && tail + padding != 4)) return std::nullopt;
    if (tail >= 2) {
        // Moves the partial group to the top of the 24 bits, where the bytes are taken from: "TQ"
        // has 12 bits and shifts by 12.
        group <<= 6 * (4 - tail);
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (tail == 3) out.push_back(static_cast<std::uint8_t>(group >> 8));
    }
    return out;
}

}  // namespace plist::detail
