#pragma once
// The keys of the keyboard's three layers and what tapping them does, apart from any view: the
// letters, a layer of digits and common punctuation ("123"), and one of further symbols ("#+=").
// Letter keys are captioned in lower case and type a capital while shift is on. The phone and
// the pad lay the same characters out differently: the pad's larger keyboard has room for
// delete and return at the ends of the upper rows, shift at both ends of the third, a layer key
// either side of the space bar and a key that hides the keyboard.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt8 {

enum class KeyLayer { Letters, Digits, Symbols };

// Off; on for the next letter; locked on until tapped again.
enum class ShiftState { Off, Once, Locked };

enum class KeyboardStyle { Phone, Pad };

// Dismiss hides the keyboard.
enum class KeyKind { Character, Shift, Delete, Space, Return, Layer, Dismiss };

struct KeySpec {
    std::string caption;  // what a character key types (in lower case for a letter); a name otherwise
    KeyKind kind = KeyKind::Character;
    double width = 1;                     // in widths of a letter key, the gap beside it included
    KeyLayer target = KeyLayer::Letters;  // where a layer key leads
};

// How many letter keys' widths a row of the style spans: ten on the phone.
double rowWidth(KeyboardStyle style);

// The layer's rows, top to bottom; every row is `rowWidth` wide or centred in it.
const std::vector<std::vector<KeySpec>>& keyRows(KeyLayer layer, KeyboardStyle style = KeyboardStyle::Phone);

// The caption a key shows, which is also its accessibility label: letters in capitals while
// shift is on.
std::string shownCaption(const KeySpec& key, ShiftState shift);

// What a key is, whatever it is captioned: a character key by the text it types now (so the
// "a" key is "A" while shift is on), a layer key by the layer it leads to, any other by its kind.
struct KeyIdentity {
    KeyKind kind = KeyKind::Character;
    std::string text;                     // a character key's only
    KeyLayer target = KeyLayer::Letters;  // a layer key's only

    static KeyIdentity character(std::string text) { return {KeyKind::Character, std::move(text)}; }
    static KeyIdentity layer(KeyLayer target) { return {KeyKind::Layer, {}, target}; }
    // Shift, delete, space, return or dismiss.
    static KeyIdentity named(KeyKind kind) { return {kind, {}}; }
    bool operator==(const KeyIdentity&) const = default;
};

// The key's identity while shift is `shift`.
KeyIdentity identityOf(const KeySpec& key, ShiftState shift);
// The key as a reason names it: a character in double quotes, "shift", "the digits" and so on.
std::string nameOf(const KeyIdentity& key);

// The next key a person taps on their way to typing `character` ("\n" included): the
// character's own key once it is shown, else the layer or shift key that leads there. Nothing
// when no key of any layer types it.
struct KeyStep {
    KeyIdentity key;
    bool typesCharacter = false;
};
std::optional<KeyStep> nextKeyToType(std::string_view character, KeyLayer layer, ShiftState shift,
                                     KeyboardStyle style = KeyboardStyle::Phone);

}  // namespace kt8
