#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/plist/value.h"

// Number text in the XML form. Built on std::from_chars / std::to_chars so that the process
// locale (a comma decimal separator, say) never changes what is read or written.
namespace plist::detail {

// Decimal or "0x" hexadecimal, optional sign, surrounding XML whitespace allowed.
// Accepts INT64_MIN up to UINT64_MAX.
std::optional<Integer> parseInteger(std::string_view text);
// Decimal or exponent notation, optional sign, "nan", "inf" / "infinity".
std::optional<double> parseReal(std::string_view text);

std::string formatInteger(Integer value);
// The digits of printf's "%.17g", except that zero is written "0.0".
std::string formatReal(double value);

std::string_view trimXmlSpace(std::string_view text);

}  // namespace plist::detail
