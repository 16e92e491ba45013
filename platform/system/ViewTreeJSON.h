#pragma once
// The JSON the programs write, and a view tree in it: class, frame, background colour, mask,
// picture of image views, and the children from bottom to top.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/cg/CGGeometry.h"

class UIColor;
class UIView;

namespace kt8 {

// Keys stay in the order they are set; numbers keep the precision the views hold them in, so a
// single-precision value is written in its own shortest form.
using JsonValue =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, CGFloat>;

// A whole number without a fraction, as a person writes it; null for what is not a number.
JsonValue jsonNumber(CGFloat value);
// [r, g, b, a] as the colour holds them; null for no colour.
JsonValue jsonColor(const UIColor* color);
// The frame or rectangle as [x, y, width, height].
JsonValue jsonRect(CGRect rect);

JsonValue viewTreeJSON(const UIView* view);

// The value as one line of text. Text that is not UTF-8 (a title, a log line) is written with
// U+FFFD in place of its bad bytes.
std::string jsonText(const JsonValue& value);

}  // namespace kt8
