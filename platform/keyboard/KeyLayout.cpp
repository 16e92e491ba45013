#include "platform/keyboard/KeyLayout.h"

#include <algorithm>

namespace kt8 {

namespace {

// The target layer is only a filler here; identityOf reads it for layer keys alone.
KeySpec character(std::string caption, double width = 1) {
    return {std::move(caption), KeyKind::Character, width, KeyLayer::Letters};
}
KeySpec layerKey(std::string caption, KeyLayer target, double width) {
    return {std::move(caption), KeyKind::Layer, width, target};
}

std::vector<KeySpec> characters(std::initializer_list<const char*> captions, double width = 1) {
    std::vector<KeySpec> row;
    for (const char* caption : captions) row.push_back(character(caption, width));
    return row;
}

// Shift (or the key to the other punctuation layer), five wide punctuation keys and delete.
std::vector<KeySpec> punctuationRow(KeySpec first) {
    // The widths add up to the ten units of a full character row: 1.5 + 5 × 1.4 + 1.5 = 10. The
    // bottom row does too, with 2.25 + 5.5 + 2.25.
    std::vector<KeySpec> row{std::move(first)};
    for (const KeySpec& key : characters({".", ",", "?", "!", "'"}, 1.4)) row.push_back(key);
    row.push_back({"delete", KeyKind::Delete, 1.5});
    return row;
}

std::vector<KeySpec> bottomRow(KeySpec layerSwitch) {
    return {std::move(layerSwitch), {"space", KeyKind::Space, 5.5}, {"return", KeyKind::Return, 2.25}};
}

using Rows = std::vector<std::vector<KeySpec>>;

// A keyboard's three layers of rows.
struct Layers {
    Rows letters, digits, symbols;

    const Rows& of(KeyLayer layer) const {
        switch (layer) {
        case KeyLayer::Digits: return digits;
        case KeyLayer::Symbols: return symbols;
        case KeyLayer::Letters: break;
        }
        return letters;
    }
};

constexpr double kPadRowWidth = 11.5;

// The pad's upper rows: ten keys then delete, nine then return, both ending at the right edge.
std::vector<KeySpec> padTopRow(std::initializer_list<const char*> captions) {
    std::vector<KeySpec> row = characters(captions);
    row.push_back({"delete", KeyKind::Delete, 1.5});
    return row;
}
std::vector<KeySpec> padMiddleRow(std::initializer_list<const char*> captions) {
    std::vector<KeySpec> row = characters(captions);
    row.push_back({"return", KeyKind::Return, 2.5});
    return row;
}

// The same key at both ends of the row, the characters sharing the width between them.
std::vector<KeySpec> padThirdRow(const KeySpec& end, std::initializer_list<const char*> captions) {
    std::vector<KeySpec> row{end};
    for (const KeySpec& key : characters(captions, (kPadRowWidth - 2 * end.width) / double(captions.size())))
        row.push_back(key);
    row.push_back(end);
    return row;
}

std::vector<KeySpec> padBottomRow(const KeySpec& layerSwitch) {
    return {layerSwitch, {"space", KeyKind::Space, 6}, layerSwitch, {"hide keyboard", KeyKind::Dismiss, 1.5}};
}

const Layers& padLayers() {
    static const Layers layers{
        {
            padTopRow({"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"}),
            padMiddleRow({"a", "s", "d", "f", "g", "h", "j", "k", "l"}),
            padThirdRow({"shift", KeyKind::Shift, 1.25}, {"z", "x", "c", "v", "b", "n", "m", ",", "."}),
            padBottomRow(layerKey(".?123", KeyLayer::Digits, 2)),
        },
        {
            padTopRow({"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}),
            padMiddleRow({"-", "/", ":", ";", "(", ")", "$", "&", "@"}),
            padThirdRow(layerKey("#+=", KeyLayer::Symbols, 1.25), {".", ",", "?", "!", "'", "\""}),
            padBottomRow(layerKey("ABC", KeyLayer::Letters, 2)),
        },
        {
            padTopRow({"[", "]", "{", "}", "#", "%", "^", "*", "+", "="}),
            padMiddleRow({"_", "\\", "|", "~", "<", ">", "€", "£", "¥"}),
            padThirdRow(layerKey("123", KeyLayer::Digits, 1.25), {"•", ".", ",", "?", "!", "'", "\""}),
            padBottomRow(layerKey("ABC", KeyLayer::Letters, 2)),
        },
    };
    return layers;
}

const Layers& phoneLayers() {
    static const Layers layers{
        [] {
            std::vector<KeySpec> third{{"shift", KeyKind::Shift, 1.5}};
            for (const KeySpec& key : characters({"z", "x", "c", "v", "b", "n", "m"})) third.push_back(key);
            third.push_back({"delete", KeyKind::Delete, 1.5});
            return Rows{
                characters({"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"}),
                characters({"a", "s", "d", "f", "g", "h", "j", "k", "l"}),
                third,
                bottomRow(layerKey("123", KeyLayer::Digits, 2.25)),
            };
        }(),
        {
            characters({"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}),
            characters({"-", "/", ":", ";", "(", ")", "$", "&", "@", "\""}),
            punctuationRow(layerKey("#+=", KeyLayer::Symbols, 1.5)),
            bottomRow(layerKey("ABC", KeyLayer::Letters, 2.25)),
        },
        {
            characters({"[", "]", "{", "}", "#", "%", "^", "*", "+", "="}),
            characters({"_", "\\", "|", "~", "<", ">", "€", "£", "¥", "•"}),
            punctuationRow(layerKey("123", KeyLayer::Digits, 1.5)),
            bottomRow(layerKey("ABC", KeyLayer::Letters, 2.25)),
        },
    };
    return layers;
}

// Plain ASCII tests, independent of the locale; the bytes of a multi-byte character such as "€"
// match neither.
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool layerTypes(KeyLayer layer, KeyboardStyle style, std::string_view character) {
    for (const auto& row : keyRows(layer, style))
        for (const KeySpec& key : row)
            if (key.kind == KeyKind::Character && key.caption == character) return true;
    return false;
}

}  // namespace

double rowWidth(KeyboardStyle style) { return style == KeyboardStyle::Pad ? kPadRowWidth : 10; }

const std::vector<std::vector<KeySpec>>& keyRows(KeyLayer layer, KeyboardStyle style) {
    return (style == KeyboardStyle::Pad ? padLayers() : phoneLayers()).of(layer);
}

// Capitals exist only here, as the tables hold lower case: "q" shows as "Q" under any shift state
// but Off. The kind check keeps captions such as "delete" unchanged.
std::string shownCaption(const KeySpec& key, ShiftState shift) {
    std::string caption = key.caption;
    if (key.kind == KeyKind::Character && shift != ShiftState::Off)
        std::transform(caption.begin(), caption.end(), caption.begin(),
                       [](char c) { return isLower(c) ? char(c - 'a' + 'A') : c; });
    return caption;
}

KeyIdentity identityOf(const KeySpec& key, ShiftState shift) {
    switch (key.kind) {
    case KeyKind::Character: return KeyIdentity::character(shownCaption(key, shift));
    case KeyKind::Layer: return KeyIdentity::layer(key.target);
    case KeyKind::Shift:
    case KeyKind::Delete:
    case KeyKind::Space:
    case KeyKind::Return:
    case KeyKind::Dismiss: break;
    }
    return KeyIdentity::named(key.kind);
}

std::string nameOf(const KeyIdentity& key) {
    switch (key.kind) {
    case KeyKind::Character: return "\"" + key.text + "\"";
    case KeyKind::Shift: return "shift";
    case KeyKind::Delete: return "delete";
    case KeyKind::Space: return "space";
    case KeyKind::Return: return "return";
    case KeyKind::Dismiss: return "hide keyboard";
    case KeyKind::Layer: break;
    }
    return key.target == KeyLayer::Letters  ? "the letters"
           : key.target == KeyLayer::Digits ? "the digits"
                                            : "the symbols";
}

std::optional<KeyStep> nextKeyToType(std::string_view character, KeyLayer layer, ShiftState shift,
                                     KeyboardStyle style) {
    const auto leadsTo = [](KeyIdentity key) { return KeyStep{std::move(key), false}; };
    const auto types = [](KeyIdentity key) { return KeyStep{std::move(key), true}; };
    if (character == " ") return types(KeyIdentity::named(KeyKind::Space));
    if (character == "\n") return types(KeyIdentity::named(KeyKind::Return));
    if (character.size() == 1 && (isLower(character[0]) || isUpper(character[0]))) {
        if (layer != KeyLayer::Letters) return leadsTo(KeyIdentity::layer(KeyLayer::Letters));
        const bool capital = isUpper(character[0]);
        if (capital != (shift != ShiftState::Off)) return leadsTo(KeyIdentity::named(KeyKind::Shift));
        return types(KeyIdentity::character(std::string(character)));
    }
    if (layerTypes(layer, style, character)) return types(KeyIdentity::character(std::string(character)));
    if (layerTypes(KeyLayer::Digits, style, character)) return leadsTo(KeyIdentity::layer(KeyLayer::Digits));
    if (layerTypes(KeyLayer::Symbols, style, character))
        return leadsTo(KeyIdentity::layer(layer == KeyLayer::Letters ? KeyLayer::Digits : KeyLayer::Symbols));
    return std::nullopt;
}

}  // namespace kt8
