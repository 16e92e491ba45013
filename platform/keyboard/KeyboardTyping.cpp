#include "platform/keyboard/KeyboardTyping.h"

#include <deque>
#include <optional>
#include <string>
#include <variant>

#include "platform/graphics/text.h"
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

// Typing means exactly the text it is given: before a space that would end a sentence when
// tapped so soon after the last, it waits out the interval on the run loop's clock, as a person
// typing slowly would.
void waitForPlainSpace(const UIKBKeyplaneView& plane) {
    if (const double wait = plane.secondsUntilSpaceIsPlain(); wait > 0)
        UIApplication::sharedApplication()->clock().sleepFor(wait);
}

// Reaches the key that types `character`, tapping the shift or layer keys on the way, and taps it;
// for an accented form, puts the finger down on its letter's key instead and answers the form's
// place among the forms, which the held key shows once the delay has passed on the loop's clock.
Result<std::optional<std::size_t>> startCharacter(std::string_view character) {
    const auto accented = accentedFormSource(character);
    const std::string_view keyCharacter = accented ? std::string_view(accented->letter) : character;
    const std::string named = nameOf(KeyIdentity::character(std::string(character)));
    for (int taps = 0; taps < kMostTapsPerCharacter; ++taps) {
        const UIKBKeyplaneView* plane = shownKeyplane();
        if (!plane) return Error("no keyboard is up");
        if (character == " ") waitForPlainSpace(*plane);
        const auto step = plane->nextKeyToType(keyCharacter);
        if (!step) return Error("no key types " + named);
        if (!step->typesCharacter || !accented) {
            if (auto tapped = tap(*plane, step->key); !tapped) return Error(tapped.error());
            if (step->typesCharacter) return std::optional<std::size_t>();
            continue;
        }
        const auto place = fingerPlaceOn(*plane, step->key);
        if (!place) return Error(place.error());
        UIApplication::sharedApplication()->touch(kTypingFinger, UITouchPhaseBegan, *place);
        return std::optional<std::size_t>(accented->index);
    }
    return Error("the keyboard does not reach the key for " + named);
}

// Slides the held finger to the form at `index` among those shown and lifts it there; a finger
// whose key shows no forms is taken off the keys, typing nothing.
Result<void> chooseForm(std::size_t index) {
    UIApplication* app = UIApplication::sharedApplication();
    const UIKBKeyplaneView* plane = shownKeyplane();
    const KeyBalloonView* row = plane ? plane->balloon() : nullptr;
    if (!row || !row->showsForms() || index >= row->captions().size()) {
        app->touch(kTypingFinger, UITouchPhaseCancelled, CGPointZero);
        return Error("holding a letter's key showed no accented forms");
    }
    const CGRect cell = row->captionFrame(index);
    const CGPoint onForm = plane->convertPoint(CGPointMake(CGRectGetMidX(cell), CGRectGetMidY(cell)), nullptr);
    app->touch(kTypingFinger, UITouchPhaseMoved, onForm);
    app->touch(kTypingFinger, UITouchPhaseEnded, onForm);
    return {};
}

// An accented form is held for: the loop runs its timers while the finger waits on the clock.
Result<void> typeCharacter(std::string_view character) {
    const auto started = startCharacter(character);
    if (!started) return Error(started.error());
    if (!*started) return {};
    UIApplication* app = UIApplication::sharedApplication();
    app->clock().sleepFor(kAccentedFormsDelay);
    app->runPendingWork();
    return chooseForm(**started);
}

// What the host's keyboard sent and is not typed yet, and whether a finger holds a key for a form.
struct HostTyping {
    std::deque<std::variant<std::string, std::function<void()>>> waiting;
    bool holding = false;
};

HostTyping& hostTyping() {
    static HostTyping typing;
    return typing;
}

void holdFor(double seconds, std::function<void()> done);

// Types what waits until a form must be held for; the form's timer comes back for the rest.
void typeWaiting() {
    HostTyping& typing = hostTyping();
    while (!typing.holding && !typing.waiting.empty()) {
        const auto next = std::move(typing.waiting.front());
        typing.waiting.pop_front();
        if (const auto* work = std::get_if<std::function<void()>>(&next)) {
            (*work)();
            continue;
        }
        const std::string& character = std::get<std::string>(next);
        // A space that would end the sentence waits out the interval on the loop's timers too.
        const UIKBKeyplaneView* plane = shownKeyplane();
        if (const double wait = plane && character == " " ? plane->secondsUntilSpaceIsPlain() : 0; wait > 0) {
            typing.waiting.push_front(character);
            holdFor(wait, [] {});
            continue;
        }
        const auto started = startCharacter(character);
        if (!started || !*started) continue;
        holdFor(kAccentedFormsDelay, [index = **started] { (void)chooseForm(index); });
    }
}

// Nothing the host sends is typed for `seconds`; then `done` runs, and what waits is typed.
void holdFor(double seconds, std::function<void()> done) {
    hostTyping().holding = true;
    (void)UIApplication::sharedApplication()->performAfter(seconds, [done = std::move(done)] {
        done();
        hostTyping().holding = false;
        typeWaiting();
    });
}

// The bytes of the character `text` starts with.
std::size_t firstCharacterLength(std::string_view text) { return gfx::nextCharacterStart(text, 0); }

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

void typeTextFromHost(std::string_view utf8) {
    for (HostTyping& typing = hostTyping(); !utf8.empty();) {
        const std::size_t length = firstCharacterLength(utf8);
        typing.waiting.emplace_back(std::string(utf8.substr(0, length)));
        utf8.remove_prefix(length);
    }
    typeWaiting();
}

void pressKeyFromHost(NamedKey key) {
    afterHostTyping([key] { (void)pressKey(key); });
}

void afterHostTyping(std::function<void()> work) {
    hostTyping().waiting.emplace_back(std::move(work));
    typeWaiting();
}

}  // namespace kt8
