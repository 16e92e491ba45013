#pragma once
// The screen as a script sees it: each view's class, frame in screen points, title, background
// colour, whether it is enabled (controls only), the text it holds (text views only), whether it
// is hidden, and its children bottom to top.
#include <string>

class UIView;

namespace kt8 {

std::string screenTreeJSON(const UIView* view);

}  // namespace kt8
