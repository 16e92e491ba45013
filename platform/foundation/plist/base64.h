#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/plist/value.h"

namespace plist::detail {

// Standard alphabet with "=" padding, no line breaks.
std::string encodeBase64(std::span<const std::uint8_t> bytes);

// Whitespace anywhere is ignored, as XML writers wrap the text freely; padding is optional.
std::optional<Data> decodeBase64(std::string_view text);

}  // namespace plist::detail
