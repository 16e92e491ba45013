#include "platform/foundation/plist/forbidden_references.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/plist/unicode.h"

namespace plist::detail {
namespace {

// The document as characters of one width. Every character that tells markup from text is
// ASCII, so UTF-8 reads as bytes; UTF-16 is told from its byte order mark or from the zero byte
// beside its first '<', as expat tells it.
class Units {
public:
    explicit Units(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
        if (bytes.size() < 2) return;
        if ((bytes[0] == 0xFE && bytes[1] == 0xFF) || bytes[0] == 0) {
            width_ = 2;
            bigEndian_ = true;
        } else if ((bytes[0] == 0xFF && bytes[1] == 0xFE) || bytes[1] == 0) {
            width_ = 2;
        }
    }

    std::size_t size() const { return bytes_.size() / width_; }
    std::size_t byteOffset(std::size_t index) const { return index * width_; }
    std::size_t indexAt(std::size_t byteOffset) const { return byteOffset / width_; }

    char32_t operator[](std::size_t index) const {
        const std::size_t at = byteOffset(index);
        if (width_ == 1) return bytes_[at];
        const char32_t first = bytes_[at], second = bytes_[at + 1];
        return bigEndian_ ? (first << 8 | second) : (second << 8 | first);
    }

    bool startsWith(std::size_t index, std::string_view ascii) const {
        if (size() - index < ascii.size()) return false;
        for (std::size_t k = 0; k < ascii.size(); ++k) {
            if ((*this)[index + k] != static_cast<char32_t>(ascii[k])) return false;
        }
        return true;
    }

    // Just past the first `ascii` at or after `index`, or the end.
    std::size_t pastNext(std::size_t index, std::string_view ascii) const {
        for (; index < size(); ++index) {
            if (startsWith(index, ascii)) return index + ascii.size();
        }
        return size();
    }

    void put(std::span<std::uint8_t> out, std::size_t index, char ascii) const {
        const std::size_t at = byteOffset(index);
        if (width_ == 1) {
            out[at] = static_cast<std::uint8_t>(ascii);
            return;
        }
        out[at] = bigEndian_ ? 0 : static_cast<std::uint8_t>(ascii);
        out[at + 1] = bigEndian_ ? static_cast<std::uint8_t>(ascii) : 0;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t width_ = 1;
    bool bigEndian_ = false;
};

// Past a tag, comment, CDATA section, processing instruction or DOCTYPE line that opens at `at`.
std::size_t pastMarkup(const Units& units, std::size_t at) {
    if (units.startsWith(at, "<!--")) return units.pastNext(at + 4, "-->");
    if (units.startsWith(at, "<![CDATA[")) return units.pastNext(at + 9, "]]>");
    if (units.startsWith(at, "<?")) return units.pastNext(at + 2, "?>");
    char32_t quote = 0;  // a quoted attribute value may hold '>'
    for (std::size_t i = at + 1; i < units.size(); ++i) {
        const char32_t c = units[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return units.size();
}

std::optional<char32_t> digitValue(char32_t c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Past the reference that opens with "&#" at `at`, noting it in `found` when it stands for a
// character XML forbids. Anything malformed is left for expat to refuse.
std::size_t pastReference(const Units& units, std::size_t at, std::vector<ForbiddenReference>& found) {
    std::size_t i = at + 2;
    const bool hex = i < units.size() && units[i] == 'x';
    if (hex) ++i;
    const std::size_t firstDigit = i;
    // Every value past the last code point is refused alike, so the sum stops growing there.
    constexpr char32_t pastUnicode = 0x110000;
    char32_t value = 0;
    for (; i < units.size(); ++i) {
        const auto digit = digitValue(units[i], hex);
        if (!digit) break;
        value = std::min<char32_t>(value * (hex ? 16 : 10) + *digit, pastUnicode);
    }
    if (i == firstDigit || i == units.size() || units[i] != ';') return i;
    if (xmlForbids(value)) found.push_back({units.byteOffset(at), i + 1 - at, value});
    return i + 1;
}

}  // namespace

std::vector<ForbiddenReference> findForbiddenReferences(std::span<const std::uint8_t> document) {
    const Units units(document);
    std::vector<ForbiddenReference> found;
    for (std::size_t i = 0; i < units.size();) {
        if (units[i] == '<') {
            i = pastMarkup(units, i);
        } else if (units.startsWith(i, "&#")) {
            i = pastReference(units, i, found);
        } else {
            ++i;
        }
    }
    return found;
}

std::vector<std::uint8_t> withTabsInstead(std::span<const std::uint8_t> document,
                                          const std::vector<ForbiddenReference>& references) {
    const Units units(document);
    std::vector<std::uint8_t> copy(document.begin(), document.end());
    for (const ForbiddenReference& reference : references) {
        const std::string tab = "&#" + std::string(reference.units - 4, '0') + "9;";
        const std::size_t first = units.indexAt(reference.offset);
        for (std::size_t k = 0; k < tab.size(); ++k) units.put(copy, first + k, tab[k]);
    }
    return copy;
}

}  // namespace plist::detail
