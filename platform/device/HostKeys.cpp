/*
 * Tests a key and its modifier bits against fixed combinations, first match wins, and keeps no
 * state between calls.
 */
#include "platform/device/HostKeys.h"

namespace kt8::device {

HostKeyAction hostKeyAction(SDL_Keycode key, Uint16 modifiers) {
    // Each mask covers the left and right key, so either one counts.
    const bool ctrl = modifiers & KMOD_CTRL, shift = modifiers & KMOD_SHIFT;
    if (ctrl && shift && key == SDLK_h) return HostKeyAction::Home;
    if (ctrl && shift && key == SDLK_a) return HostKeyAction::Switcher;
    // Both arrows give the same Turn, so the direction must be read from the key itself.
    if (ctrl && (key == SDLK_LEFT || key == SDLK_RIGHT)) return HostKeyAction::Turn;
    // Shift is not tested from here on: Shift+Left still gives CaretLeft, while Ctrl+Backspace
    // falls through to None.
    if (!ctrl && key == SDLK_BACKSPACE) return HostKeyAction::Delete;
    if (!ctrl && key == SDLK_RETURN) return HostKeyAction::Return;
    if (!ctrl && key == SDLK_LEFT) return HostKeyAction::CaretLeft;
    if (!ctrl && key == SDLK_RIGHT) return HostKeyAction::CaretRight;
    if (!ctrl && key == SDLK_UP) return HostKeyAction::CaretUp;
    if (!ctrl && key == SDLK_DOWN) return HostKeyAction::CaretDown;
    return HostKeyAction::None;
}

}  // namespace kt8::device
