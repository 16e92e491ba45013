// The keyboard's layers, what each key is, and the way to each character a person takes from any
// layer and shift.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "platform/keyboard/KeyLayout.h"

namespace kt8 {
namespace {

// Labels a layer in failure traces and messages. Any value other than Letters or Digits reads as
// "symbols", so a layer added to the enum would be reported under that label until it gets a
// branch here.
const char* name(KeyLayer layer) {
    return layer == KeyLayer::Letters ? "letters" : layer == KeyLayer::Digits ? "digits" : "symbols";
}

// Captions are gathered across the whole layer, not row by row, so the same caption in two
// different rows fails as surely as twice in one.
TEST(KeyLayout, EveryLayerFitsTheWidthAndNamesEachKeyOnce) {
    for (const KeyLayer layer : {KeyLayer::Letters, KeyLayer::Digits, KeyLayer::Symbols}) {
        SCOPED_TRACE(name(layer));
        const auto& rows = keyRows(layer);
        ASSERT_EQ(rows.size(), 4u);
        std::set<std::string> captions;
        for (const auto& row : rows) {
            double width = 0;
            for (const KeySpec& key : row) {
                width += key.width;
                // `insert` gives false in `second` when the caption is already in the set, which
                // is how a repeat is caught.
                EXPECT_TRUE(captions.insert(key.caption).second) << key.caption << " twice";
            }
            // Only an upper bound: a row may be narrower than 10 key units. The small tolerance
            // absorbs rounding from summing fractional widths.
            EXPECT_LE(width, 10 + 1e-9);
        }
        for (const char* always : {"space", "return"}) EXPECT_TRUE(captions.count(always)) << always;
    }
}

// The keys are picked by position (row, then place in the row), so moving q or shift within the
// letters breaks this test even when captions still follow shift correctly.
TEST(KeyLayout, LettersShowCapitalsWhileShiftIsOn) {
    const KeySpec q = keyRows(KeyLayer::Letters)[0][0];
    EXPECT_EQ(shownCaption(q, ShiftState::Off), "q");
    EXPECT_EQ(shownCaption(q, ShiftState::Once), "Q");
    EXPECT_EQ(shownCaption(q, ShiftState::Locked), "Q");
    // Shift must change what letter keys show and nothing else: the shift key's own caption stays
    // as it is, and so does the digit "1" below.
    const KeySpec shift = keyRows(KeyLayer::Letters)[2][0];
    EXPECT_EQ(shownCaption(shift, ShiftState::Once), "shift");
    EXPECT_EQ(shownCaption(keyRows(KeyLayer::Digits)[0][0], ShiftState::Once), "1");
}

// Captions alone don't settle this, because identity is worked out from the key and the shift
// state together. Two keys with one identity would leave a lookup by identity ambiguous.
TEST(KeyLayout, EveryKeyOfALayerIsADifferentKeyUnderEitherShift) {
    for (const KeyLayer layer : {KeyLayer::Letters, KeyLayer::Digits, KeyLayer::Symbols}) {
        for (const ShiftState shift : {ShiftState::Off, ShiftState::Once}) {
            SCOPED_TRACE(name(layer));
            std::vector<KeyIdentity> seen;
            for (const auto& row : keyRows(layer))
                for (const KeySpec& key : row) {
                    const KeyIdentity identity = identityOf(key, shift);
                    // Counted before the key is added, or each key would match itself. A vector
                    // with `count` needs only equality of KeyIdentity, no ordering.
                    EXPECT_EQ(std::count(seen.begin(), seen.end(), identity), 0) << key.caption << " twice";
                    seen.push_back(identity);
                }
        }
    }
}

TEST(KeyLayout, AKeyIsWhatItTypesOrWhereItLeadsNotWhatItShows) {
    const KeySpec q = keyRows(KeyLayer::Letters)[0][0];
    EXPECT_EQ(identityOf(q, ShiftState::Off), KeyIdentity::character("q"));
    EXPECT_EQ(identityOf(q, ShiftState::Locked), KeyIdentity::character("Q"));
    EXPECT_NE(identityOf(q, ShiftState::Once), KeyIdentity::character("q"));
    // "123" leads to the digits from the letters and from the symbols alike.
    EXPECT_EQ(identityOf(keyRows(KeyLayer::Letters)[3][0], ShiftState::Off), KeyIdentity::layer(KeyLayer::Digits));
    EXPECT_EQ(identityOf(keyRows(KeyLayer::Symbols)[2][0], ShiftState::Off), KeyIdentity::layer(KeyLayer::Digits));
    EXPECT_EQ(identityOf(keyRows(KeyLayer::Digits)[2][0], ShiftState::Off), KeyIdentity::layer(KeyLayer::Symbols));
    // Delete sits in a different row of the letters than of the digits: it is the same key.
    EXPECT_EQ(identityOf(keyRows(KeyLayer::Letters)[2].back(), ShiftState::Once),
              identityOf(keyRows(KeyLayer::Digits)[2].back(), ShiftState::Off));
    // The comparison above would also hold if both keys were wrong in the same way; this pins the
    // shared identity to delete.
    EXPECT_EQ(identityOf(keyRows(KeyLayer::Digits)[2].back(), ShiftState::Off), KeyIdentity::named(KeyKind::Delete));
}

// `nextKeyToType` gives one tap, not the whole route; the following tap is found by asking again
// with the layer and shift that result. For "=" from the letters the cases chain as: the digits
// key, then the symbols key, then "=" itself, three taps of which only the last has
// `typesCharacter` set.
TEST(KeyLayout, TheNextKeyOnTheWayToACharacter) {
    const KeyIdentity shift = KeyIdentity::named(KeyKind::Shift);
    const KeyIdentity toLetters = KeyIdentity::layer(KeyLayer::Letters);
    const KeyIdentity toDigits = KeyIdentity::layer(KeyLayer::Digits);
    const KeyIdentity toSymbols = KeyIdentity::layer(KeyLayer::Symbols);
    auto key = [](const char* text) { return KeyIdentity::character(text); };
    struct Case {
        const char* character;
        KeyLayer layer;
        ShiftState shift;
        std::optional<KeyIdentity> next;  // nothing: no key types it
        // False for a step that only changes shift or layer. Not read when `next` is empty.
        bool typesCharacter;
    };
    // Some choices the table fixes: a small letter under Once or Locked needs shift first; a digit
    // goes straight to its layer even with shift locked; "!" is on both digits and symbols, so
    // from the symbols no layer changes; space and newline are typed by named keys; and text that
    // is empty or longer than one character has no key.
    const Case cases[] = {
        {"h", KeyLayer::Letters, ShiftState::Off, key("h"), true},
        {"h", KeyLayer::Letters, ShiftState::Once, shift, false},
        {"h", KeyLayer::Letters, ShiftState::Locked, shift, false},
        {"h", KeyLayer::Digits, ShiftState::Off, toLetters, false},
        {"H", KeyLayer::Letters, ShiftState::Off, shift, false},
        {"H", KeyLayer::Letters, ShiftState::Once, key("H"), true},
        {"H", KeyLayer::Letters, ShiftState::Locked, key("H"), true},
        {"H", KeyLayer::Symbols, ShiftState::Off, toLetters, false},
        {"4", KeyLayer::Letters, ShiftState::Off, toDigits, false},
        {"4", KeyLayer::Letters, ShiftState::Locked, toDigits, false},
        {"4", KeyLayer::Digits, ShiftState::Off, key("4"), true},
        {"4", KeyLayer::Symbols, ShiftState::Off, toDigits, false},
        {"!", KeyLayer::Letters, ShiftState::Off, toDigits, false},
        {"!", KeyLayer::Digits, ShiftState::Off, key("!"), true},
        {"!", KeyLayer::Symbols, ShiftState::Off, key("!"), true},
        {"=", KeyLayer::Letters, ShiftState::Off, toDigits, false},
        {"=", KeyLayer::Digits, ShiftState::Off, toSymbols, false},
        {"=", KeyLayer::Symbols, ShiftState::Off, key("="), true},
        {"\xE2\x82\xAC", KeyLayer::Symbols, ShiftState::Off, key("\xE2\x82\xAC"), true},  // "€"
        {" ", KeyLayer::Digits, ShiftState::Off, KeyIdentity::named(KeyKind::Space), true},
        {"\n", KeyLayer::Letters, ShiftState::Once, KeyIdentity::named(KeyKind::Return), true},
        {"\xC3\xA9", KeyLayer::Letters, ShiftState::Off, std::nullopt, false},  // "é"
        {"\t", KeyLayer::Letters, ShiftState::Off, std::nullopt, false},
        {"ab", KeyLayer::Letters, ShiftState::Off, std::nullopt, false},
        {"", KeyLayer::Letters, ShiftState::Off, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The brackets keep a space or an empty string visible in the trace, as "[ ]" and "[]".
        SCOPED_TRACE(std::string("[") + c.character + "] from " + name(c.layer));
        const auto step = nextKeyToType(c.character, c.layer, c.shift);
        // Leaves before `*c.next` is read below, which would be undefined for an empty optional.
        if (!c.next) {
            EXPECT_FALSE(step);
            continue;
        }
        ASSERT_TRUE(step);
        EXPECT_EQ(step->key, *c.next);
        EXPECT_EQ(step->typesCharacter, c.typesCharacter);
    }
}

// The pad's larger keyboard: delete ends the top row and return the middle one, the third row has
// the same key at both ends, and the bottom row a layer key either side of the space bar and a key
// that hides the keyboard.
TEST(KeyLayout, ThePadHasItsOwnRowsOnEveryLayer) {
    struct Case {
        KeyLayer layer;
        KeyKind thirdRowEnds;
        const char* bottomLayerKey;
    };
    const Case cases[] = {
        {KeyLayer::Letters, KeyKind::Shift, ".?123"},
        {KeyLayer::Digits, KeyKind::Layer, "ABC"},
        {KeyLayer::Symbols, KeyKind::Layer, "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.layer));
        const auto& rows = keyRows(c.layer, KeyboardStyle::Pad);
        // Must be an ASSERT: the rows are indexed up to `rows[3]` below, which would run past the
        // end of a shorter layout.
        ASSERT_EQ(rows.size(), 4u);
        for (const auto& row : rows) {
            double width = 0;
            for (const KeySpec& key : row) width += key.width;
            // Stricter than the 10-unit limit tested earlier: each pad row has to fill the width,
            // neither over nor short.
            EXPECT_NEAR(width, rowWidth(KeyboardStyle::Pad), 1e-9);
        }
        EXPECT_EQ(rows[0].back().kind, KeyKind::Delete);
        EXPECT_EQ(rows[1].back().kind, KeyKind::Return);
        EXPECT_EQ(rows[2].front().kind, c.thirdRowEnds);
        // Matching kinds would not be enough, since two Layer keys can lead to different layers;
        // equal identities mean both ends do the same thing.
        EXPECT_EQ(identityOf(rows[2].front(), ShiftState::Off), identityOf(rows[2].back(), ShiftState::Off));
        std::vector<std::string> bottom;
        for (const KeySpec& key : rows[3]) bottom.push_back(key.caption);
        // The parentheses around the vector are needed: the preprocessor does not group by braces,
        // so the commas in the list would otherwise split into extra macro arguments.
        EXPECT_EQ(bottom, (std::vector<std::string>{c.bottomLayerKey, "space", c.bottomLayerKey, "hide keyboard"}));
        EXPECT_EQ(identityOf(rows[3].back(), ShiftState::Off), KeyIdentity::named(KeyKind::Dismiss));
    }
    EXPECT_GT(rowWidth(KeyboardStyle::Pad), rowWidth(KeyboardStyle::Phone)) << "more keys to a row";
}

// Whatever the phone types, the pad types too, and from any layer there is a way to it.
TEST(KeyLayout, ThePadTypesEveryCharacterThePhoneTypes) {
    // Collects captions with no shift applied, so capitals are not compared. The set merges a
    // character found on several layers, such as "!", into one entry.
    const auto charactersOf = [](KeyboardStyle style) {
        std::set<std::string> characters;
        for (const KeyLayer layer : {KeyLayer::Letters, KeyLayer::Digits, KeyLayer::Symbols})
            for (const auto& row : keyRows(layer, style))
                for (const KeySpec& key : row)
                    if (key.kind == KeyKind::Character) characters.insert(key.caption);
        return characters;
    };
    const std::set<std::string> phone = charactersOf(KeyboardStyle::Phone);
    // Equality works both ways: a character only the pad had would fail here too.
    EXPECT_EQ(charactersOf(KeyboardStyle::Pad), phone);
    // Checks that a first step exists from each layer, not that following the steps arrives.
    for (const std::string& character : phone)
        for (const KeyLayer layer : {KeyLayer::Letters, KeyLayer::Digits, KeyLayer::Symbols})
            EXPECT_TRUE(nextKeyToType(character, layer, ShiftState::Off, KeyboardStyle::Pad))
                << character << " from " << name(layer);
    // Typing on the first tap shows that no layer change comes before the comma.
    const auto comma = nextKeyToType(",", KeyLayer::Letters, ShiftState::Off, KeyboardStyle::Pad);
    ASSERT_TRUE(comma);
    EXPECT_TRUE(comma->typesCharacter) << "the pad's letters have a comma of their own";
}

}  // namespace
}  // namespace kt8
