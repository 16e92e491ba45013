#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/plist/value.h"

// Dates as the XML form writes them: "YYYY-MM-DDTHH:MM:SSZ", UTC, years 0001 to 9999.
namespace plist::detail {

std::optional<Date> parseIsoDate(std::string_view text);

// Whole seconds, rounded down; dates outside the writable years are clamped to them.
std::string formatIsoDate(Date date);

// Whether the XML form can hold the date (finite and within the writable years).
bool isWritableDate(Date date);

}  // namespace plist::detail
