#include "platform/keyboard/KeyboardTyping.h"

#include <string>

#include "platform/keyboard/AccentedForms.h"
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

// The middle of the key's cap, in window coordinates, where a finger lands on the keyboard and not
// on something in front of it.
Result<CGPoint> fingerPlaceOn(const UIKBKeyplaneView& plane, const KeyIdentity& key) {
    const UIKBKeyView* view = plane.keyView(key);
    if (!view) return Error("the keyboard shows no key for " + nameOf(key));
    const CGRect cap = view->convertRect(view->bounds(), nullptr);
    const CGPoint centre = CGPointMake(CGRectGetMidX(cap), CGRectGetMidY(cap));
    UIWindow* window = plane.window();
    if (window->hitTest(window->convertPointFromWindow(centre), nullptr) != &plane)
        return Error("something in front of the keyboard covers the key for " + nameOf(key));
    return centre;
}

// A finger down on the key and up again at once. No turn of the run loop comes between the two,
// so no timer fires within the tap: a tapped delete deletes once, however long the tap takes.
Result<void> tap(const UIKBKeyplaneView& plane, const KeyIdentity& key) {
    const auto place = fingerPlaceOn(plane, key);
    if (!place) return Error(place.error());
    UIApplication* app = UIApplication::sharedApplication();
    app->touch(kTypingFinger, UITouchPhaseBegan, *place);
    app->touch(kTypingFinger, UITouchPhaseEnded, *place);
    return {};
}

// Holds the letter's key until its forms show, the loop's timers firing meanwhile, then slides to
// the form and lifts there.
Result<void> holdForForm(const UIKBKeyplaneView& plane, const KeyIdentity& key, std::size_t form) {
    const auto place = fingerPlaceOn(plane, key);
    if (!place) return Error(place.error());
    UIApplication* app = UIApplication::sharedApplication();
    app->touch(kTypingFinger, UITouchPhaseBegan, *place);
    app->clock().sleepFor(kAccentedFormsDelay);
    app->runPendingWork();
    const KeyBalloonView* row = plane.balloon();
    if (!row || !row->showsForms() || form >= row->captions().size()) {
        app->touch(kTypingFinger, UITouchPhaseCancelled, *place);
        return Error("holding the key for " + nameOf(key) + " shows no accented forms");
    }
    const CGRect cell = row->captionFrame(form);
    const CGPoint onForm = plane.convertPoint(CGPointMake(CGRectGetMidX(cell), CGRectGetMidY(cell)), nullptr);
    app->touch(kTypingFinger, UITouchPhaseMoved, onForm);
    app->touch(kTypingFinger, UITouchPhaseEnded, onForm);
    return {};
}

// An accented form is typed from its letter's key, reached as the letter itself would be.
Result<void> typeCharacter(std::string_view character) {
    const auto accented = accentedFormSource(character);
    const std::string_view keyCharacter = accented ? std::string_view(accented->letter) : character;
    const std::string named = nameOf(KeyIdentity::character(std::string(character)));
    for (int taps = 0; taps < kMostTapsPerCharacter; ++taps) {
        const UIKBKeyplaneView* plane = shownKeyplane();
        if (!plane) return Error("no keyboard is up");
        const auto step = plane->nextKeyToType(keyCharacter);
        if (!step) return Error("no key types " + named);
        if (step->typesCharacter)
            return accented ? holdForForm(*plane, step->key, accented->index) : tap(*plane, step->key);
        if (auto tapped = tap(*plane, step->key); !tapped) return tapped;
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
