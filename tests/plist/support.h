#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/plist/plist.h"

namespace plist {
// Failure messages show values in the XML form.
void PrintTo(const Value& value, std::ostream* out);
}  // namespace plist

namespace plist_test {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text);
std::optional<plist::Value> parseText(std::string_view text, const plist::Limits& limits = {});

// The XML declaration and DOCTYPE, then `body` inside <plist>.
std::string xmlDocument(std::string_view body);

// Runs the plistlib bridge script with `arguments`, feeding `input` on stdin; its stdout.
Bytes runPlistlib(std::string_view arguments, std::span<const std::uint8_t> input = {});

// The sample the bridge script also builds. libplist 2.2 cannot carry integers above
// INT64_MAX, so they can be left out.
plist::Value richValue(bool withUint64Max = true);

// Every Unicode scalar value that `wanted` takes, in order, 256 to a string.
plist::Array stringsOfEveryCharacter(const std::function<bool(char32_t)>& wanted = [](char32_t) { return true; });

// A "bplist00" file of hand-encoded objects, with 8-byte offsets and `refSize`-byte refs.
Bytes binaryPlist(const std::vector<Bytes>& objects, std::uint64_t topObject, std::uint8_t refSize = 1);

// `count` arrays, each holding the previous one `childRefs` times, over an integer leaf;
// the last array is the top object.
Bytes chainedArrays(std::size_t count, std::size_t childRefs);

}  // namespace plist_test
