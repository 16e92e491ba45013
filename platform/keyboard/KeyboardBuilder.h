#pragma once
// The platform's keyboard-building path, sending the private classes' messages as the system's
// own keyboard code does: size query, backdrop initialisation, the light-keyboard question, keys.
#include <optional>

#include "platform/keyboard/KeyboardClasses.h"
#include "platform/keyboard/UIKBKeyplaneView.h"
#include "platform/uikit/UIView.h"

namespace kt8 {

struct BuiltKeyboard {
    int orientation = UIInterfaceOrientationPortrait;
    CGSize size;
    BOOL lightKeyboard = YES;
    Ref<UIView> keyboard;  // the whole keyboard: backdrop below, keys above
    Ref<UIView> backdrop;  // null when the backdrop class is missing or its initialiser gave nothing
    Ref<UIKBKeyplaneView> keyplane;
};

// `backdropFrame` places the backdrop somewhere other than over the whole keyboard, as an
// input view of an app's own may.
BuiltKeyboard buildKeyboard(int orientation, std::optional<CGRect> backdropFrame = std::nullopt);

// The keyboard's size for an orientation, as the keyboard class answers it.
CGSize keyboardSize(int orientation);

}  // namespace kt8
