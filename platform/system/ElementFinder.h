#pragma once
// Finding what a person sees on the screen by the words on it, as automation scripts name things.
#include <optional>
#include <string>
#include <string_view>

#include "platform/uikit/UIWindow.h"

namespace kt8 {

// The words a person reads on a view: its accessibility label, else a label's text or an alert's
// title, else what any other class answers to `text` or `title` through the runtime.
std::optional<std::string> titleOf(const UIView* view);
// Whether the view is an alert (of the platform's alert class or a subclass).
bool isAlert(const UIView* view);
// The view's bounds in its window's coordinates, which are the screen's points.
CGRect screenFrameOf(const UIView* view);
// Drawn at all: neither it nor an ancestor is hidden or transparent.
bool isVisible(const UIView* view);

// The topmost alert being shown, or null.
UIView* shownAlert(UIWindow* window);
// The topmost visible element titled exactly `text` whose centre is on the screen and inside
// every ancestor that clips to its bounds; while an alert is shown only its elements count. A
// titled element's own parts are not elements of their own, so a button's label never stands in
// for the button.
UIView* findElement(UIWindow* window, std::string_view text);
// The topmost visible element titled exactly `text`, reachable or not (behind an alert, say).
UIView* findVisibleElement(UIWindow* window, std::string_view text);

}  // namespace kt8
