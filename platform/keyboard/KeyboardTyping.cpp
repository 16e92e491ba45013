#include "platform/keyboard/KeyboardTyping.h"

#include <string>

#include "platform/keyboard/KeyboardPresenter.h"

namespace kt8 {

namespace {

// Front ends number their fingers from 0; typing has a finger of its own, so a tap neither is
// refused for nor lifts a finger a person holds on the screen meanwhile.
constexpr int kTypingFinger = -1;
// Shift twice (out of a lock), a layer key and the key itself is the longest way to any character.
constexpr int kMostTapsPerCharacter = 4;

// The keys, while a keyboard is all the way up in the window that takes the touches.
UIKBKeyplaneView* shownKeyplane() {
    const KeyboardPresenter& presenter = KeyboardPresenter::shared();
    if (!presenter.isShown()) return nullptr;
    UIKBKeyplaneView* plane = presenter.keyboard()->keyplane.get();
    return plane->window() == UIApplication::sharedApplication()->keyWindow() ? plane : nullptr;
}

// A finger down on the middle of the key's cap and up again at once; a finger there must land on
// the keyboard, not on something in front of it. No turn of the run loop comes between the two,
// so no timer fires within the tap: a tapped delete deletes once, however long the tap takes.
Result<void> tap(const UIKBKeyplaneView& plane, const KeyIdentity& key) {
    const UIKBKeyView* view = plane.keyView(key);
    if (!view) return Error("the keyboard shows no key for " + nameOf(key));
    const CGRect cap = view->convertRect(view->bounds(), nullptr);
    const CGPoint centre = CGPointMake(CGRectGetMidX(cap), CGRectGetMidY(cap));
    UIWindow* window = plane.window();
    if (window->hitTest(window->convertPointFromWindow(centre), nullptr) != &plane)
        return Error("something in front of the keyboard covers the key for " + nameOf(key));
    UIApplication* app = UIApplication::sharedApplication();
    app->touch(kTypingFinger, UITouchPhaseBegan, centre);
    app->touch(kTypingFinger, UITouchPhaseEnded, centre);
    return {};
}

// Typing means exactly the text it is given: before a space that would end a sentence when
// tapped so soon after the last, it waits out the interval on the run loop's clock, as a person
// typing slowly would.
void waitForPlainSpace(const UIKBKeyplaneView& plane) {
    if (const double wait = plane.secondsUntilSpaceIsPlain(); wait > 0)
        UIApplication::sharedApplication()->clock().sleepFor(wait);
}

Result<void> typeCharacter(std::string_view character) {
    const std::string named = nameOf(KeyIdentity::character(std::string(character)));
    for (int taps = 0; taps < kMostTapsPerCharacter; ++taps) {
        const UIKBKeyplaneView* plane = shownKeyplane();
        if (!plane) return Error("no keyboard is up");
        if (character == " ") waitForPlainSpace(*plane);
        const auto step = plane->nextKeyToType(character);
        if (!step) return Error("no key types " + named);
        if (auto tapped = tap(*plane, step->key); !tapped) return tapped;
        if (step->typesCharacter) return {};
    }
    return Error("the keyboard does not reach the key for " + named);
}

// The bytes of the character `text` starts with: its first byte and the UTF-8 continuation
// bytes after it.
std::size_t firstCharacterLength(std::string_view text) {
    std::size_t end = 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return end;
}

KeyIdentity keyNamed(NamedKey key) {
    switch (key) {
    case NamedKey::Delete: return KeyIdentity::named(KeyKind::Delete);
    case NamedKey::Return: break;
    }
    return KeyIdentity::named(KeyKind::Return);
}

}  // namespace

Result<void> typeText(std::string_view utf8) {
    if (!shownKeyplane()) return Error("no keyboard is up");
    while (!utf8.empty()) {
        const std::string_view character = utf8.substr(0, firstCharacterLength(utf8));
        if (auto typed = typeCharacter(character); !typed) return typed;
        utf8.remove_prefix(character.size());
    }
    return {};
}

Result<void> pressKey(NamedKey key) {
    const UIKBKeyplaneView* plane = shownKeyplane();
    if (!plane) return Error("no keyboard is up");
    return tap(*plane, keyNamed(key));
}

}  // namespace kt8
