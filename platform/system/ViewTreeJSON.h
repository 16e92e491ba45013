#pragma once
// A view tree as JSON: class, frame, background colour, mask, picture of image views, and the
// children from bottom to top.
#include <string>
#include <string_view>

#include "platform/runtime/types.h"

class UIColor;
class UIView;

namespace kt8 {

std::string viewTreeJSON(const UIView* view);
std::string jsonNumber(CGFloat value);
std::string jsonString(std::string_view text);
// [r, g, b, a] as the colour holds them; null for no colour.
std::string jsonColor(const UIColor* color);

}  // namespace kt8
