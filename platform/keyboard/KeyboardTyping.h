#pragma once
// Typing on the process's on-screen keyboard as a person does: every key is a tap at the middle
// of its cap, delivered through the application's touch path, so text typed this way goes
// wherever and however a finger's would; an accented letter is held on its letter's key until
// its forms show, and chosen from them. Scripts and the host's keyboard both type through here.
#include <functional>
#include <string_view>

#include "platform/foundation/Result.h"

namespace kt8 {

// Keys a host keyboard names rather than types as text.
enum class NamedKey { Delete, Return };

// Types each character of `utf8` in turn, tapping first whatever shift or layer keys lead to its
// key: exactly `utf8`, whatever capitals the keyboard offers by itself; a space after a space
// waits out the double-space interval on the run loop's clock, so it never ends a sentence.
// Fails, with the reason, when no keyboard is up or at the first character no key types; what
// came before it stays typed.
Result<void> typeText(std::string_view utf8);

// Taps the named key once.
Result<void> pressKey(NamedKey key);

// The same for what a person types on the host's keyboard, as it arrives, while the run loop goes
// on: a held key waits on the loop's timers rather than on the clock, so the app keeps answering
// and drawing (the forms show) meanwhile. What comes while a key is held waits its turn, in order;
// what cannot be typed is dropped, as a phone types nothing for it.
void typeTextFromHost(std::string_view utf8);
void pressKeyFromHost(NamedKey key);
// Runs `work` once what the host typed before it is typed, so that a host key the on-screen
// keyboard lacks (an arrow) keeps its place among the keys the person pressed.
void afterHostTyping(std::function<void()> work);

}  // namespace kt8
