#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/plist/value.h"

namespace plist {

// Bounds on what a reader accepts. The readers run inside every app that builds a keyboard,
// so no file may cost more than these, whatever its headers claim.
struct Limits {
    std::size_t maxInputBytes = 8u << 20;
    // Nested containers; the readers recurse this deep, so keep it in the hundreds.
    std::size_t maxDepth = 256;
    // Values in the resulting tree, counting every container, key's value and element.
    std::size_t maxObjects = 1u << 18;
};

// Reads a property list in any of its forms: XML (UTF-8 with or without a byte order mark,
// or UTF-16), binary "bplist00", or OpenStep text. Damaged, truncated or oversized input
// gives nullopt as a whole; there is never a partial result.
//
// Where the forms allow more than the value tree holds, the file is refused rather than
// guessed at: a dictionary with a key given twice, a binary null, fill or UID object, a date
// outside the years 0001 to 9999, a binary container reached twice. Binary sets read as
// arrays. OpenStep scalars are all strings; its octal escapes are read as Latin-1. In XML text,
// character references to the control characters, U+FFFE and U+FFFF are read, as writeXml
// writes them, though XML 1.0 has no room for them; those characters raw are refused.
std::optional<Value> parse(std::span<const std::uint8_t> bytes, const Limits& limits = {});

// Writes the platform's XML form: sorted keys, tab indentation, locale-independent numbers.
// Every string reads back as it was: the characters XML 1.0 has no room for (control characters
// other than tab and newline, U+FFFE, U+FFFF) and carriage returns are written as character
// references, which parse() reads as the platform does, though stricter XML readers refuse them.
// Strings are UTF-8; a byte that is not part of a UTF-8 character is written as U+FFFD. Dates
// are written in whole seconds.
std::string writeXml(const Value& root);

}  // namespace plist
