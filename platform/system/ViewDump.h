#pragma once
// The screen as a script sees it: each view's class, frame in screen points, title, background
// colour, whether it is enabled (controls only) and hidden, and its children bottom to top.
#include <string>

class UIView;

namespace kt8 {

std::string screenTreeJSON(const UIView* view);

}  // namespace kt8
