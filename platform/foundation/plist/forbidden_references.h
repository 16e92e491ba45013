#pragma once
// Character references to the characters XML 1.0 leaves out (see xmlForbids), read as the
// platform's own XML reader reads them: our writer writes them for strings that hold such a
// character, and nothing else could carry it. expat refuses them and cannot be told otherwise, so
// the XML reader gives it a copy of the document in which each one that stands in text is swapped
// for a reference to a tab of the same length, and puts the real character back when expat
// reports that tab at the reference's offset.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plist::detail {

struct ForbiddenReference {
    std::size_t offset;  // of its '&', in bytes from the start of the document
    std::size_t units;   // its length in characters of the document's encoding, four at least
    char32_t codePoint;
};

// In document order. Markup (tags, comments, CDATA sections, processing instructions) is passed
// over: only text holds references that stand for characters. The document may be UTF-8 (or any
// encoding that keeps ASCII as it is) or UTF-16 of either byte order, as expat tells them apart.
std::vector<ForbiddenReference> findForbiddenReferences(std::span<const std::uint8_t> document);

// A copy of `document` with each of `references` (from findForbiddenReferences) turned into
// "&#9;", "&#09;", "&#009;"... of its own length, so every offset stays as it was.
std::vector<std::uint8_t> withTabsInstead(std::span<const std::uint8_t> document,
                                          const std::vector<ForbiddenReference>& references);

}  // namespace plist::detail
