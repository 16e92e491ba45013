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
// arrays. OpenStep scalars are all strings; its octal escapes are read as Latin-1.
std::optional<Value> parse(std::span<const std::uint8_t> bytes, const Limits& limits = {});

// Writes the platform's XML form: sorted keys, tab indentation, locale-independent numbers.
// XML 1.0 cannot carry control characters other than tab, newline and carriage return, so a
// string holding one is written but will not read back. Dates are written in whole seconds.
std::string writeXml(const Value& root);

}  // namespace plist
