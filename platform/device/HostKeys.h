#pragma once
// What the computer's keys do to the device, apart from the window: Ctrl+Shift+H is the Home
// button, Ctrl+Shift+A the app switcher, Ctrl+Left and Ctrl+Right turn the device, Backspace
// and Return are the keyboard's delete and return, and the arrows without Ctrl move the caret.
// Other keys type text, which comes as text.
#include <SDL_keycode.h>

namespace kt8::device {

enum class HostKeyAction { None, Home, Switcher, Turn, Delete, Return, CaretLeft, CaretRight, CaretUp, CaretDown };

HostKeyAction hostKeyAction(SDL_Keycode key, Uint16 modifiers);

}  // namespace kt8::device
