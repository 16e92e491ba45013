// The keyboard's layers, and the way to each character a person takes from any layer and shift.
#include <gtest/gtest.h>

#include <set>

#include "platform/keyboard/KeyLayout.h"

namespace kt8 {
namespace {

// Whatever is neither Letters nor Digits reads as "symbols" in a failure trace, so a further layer
// would need its own arm here.
const char* name(KeyLayer layer) {
    return layer == KeyLayer::Letters ? "letters" : layer == KeyLayer::Digits ? "digits" : "symbols";
}

// The set of captions spans all the rows of a layer, so a caption repeated in a different row
// fails as well as one repeated side by side. Layers are checked apart from each other: "space"
// and "return" must be on every one.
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
                EXPECT_TRUE(captions.insert(key.caption).second) << key.caption << " twice";
            }
            // Widths are fractions added up in floating point, so a full row may come to a hair
            // over 10.
            EXPECT_LE(width, 10 + 1e-9);
        }
        for (const char* always : {"space", "return"}) EXPECT_TRUE(captions.count(always)) << always;
    }
}

TEST(KeyLayout, LettersShowCapitalsWhileShiftIsOn) {
    const KeySpec q = keyRows(KeyLayer::Letters)[0][0];
    EXPECT_EQ(shownCaption(q, ShiftState::Off), "q");
    EXPECT_EQ(shownCaption(q, ShiftState::Once), "Q");
    EXPECT_EQ(shownCaption(q, ShiftState::Locked), "Q");
    // Shift changes only what it can capitalise: a key named by a word stays "shift", not "SHIFT",
    // and "1" stays "1".
    const KeySpec shift = keyRows(KeyLayer::Letters)[2][0];
    EXPECT_EQ(shownCaption(shift, ShiftState::Once), "shift");
    EXPECT_EQ(shownCaption(keyRows(KeyLayer::Digits)[0][0], ShiftState::Once), "1");
}

// Each answer is a single press, not the whole way. Asking again after each press leads to the
// character: "=" from Letters gives "123", then "#+=" from Digits, then "=" itself from Symbols.
TEST(KeyLayout, TheNextKeyOnTheWayToACharacter) {
    struct Case {
        const char* character;
        KeyLayer layer;
        ShiftState shift;
        const char* caption;  // empty: no key types it
        // False when the key only changes the layer or shift, so the character is still to come.
        bool typesCharacter;
    };
    // The layer is put right before shift: "H" from Symbols asks for "ABC" first. "!" is on both
    // Digits and Symbols, so neither sends the typist elsewhere. A string of two characters or
    // none has no key.
    const Case cases[] = {
        {"h", KeyLayer::Letters, ShiftState::Off, "h", true},
        {"h", KeyLayer::Letters, ShiftState::Once, "shift", false},
        {"h", KeyLayer::Letters, ShiftState::Locked, "shift", false},
        {"h", KeyLayer::Digits, ShiftState::Off, "ABC", false},
        {"H", KeyLayer::Letters, ShiftState::Off, "shift", false},
        {"H", KeyLayer::Letters, ShiftState::Once, "H", true},
        {"H", KeyLayer::Letters, ShiftState::Locked, "H", true},
        {"H", KeyLayer::Symbols, ShiftState::Off, "ABC", false},
        {"4", KeyLayer::Letters, ShiftState::Off, "123", false},
        {"4", KeyLayer::Letters, ShiftState::Locked, "123", false},
        {"4", KeyLayer::Digits, ShiftState::Off, "4", true},
        {"4", KeyLayer::Symbols, ShiftState::Off, "123", false},
        {"!", KeyLayer::Letters, ShiftState::Off, "123", false},
        {"!", KeyLayer::Digits, ShiftState::Off, "!", true},
        {"!", KeyLayer::Symbols, ShiftState::Off, "!", true},
        {"=", KeyLayer::Letters, ShiftState::Off, "123", false},
        {"=", KeyLayer::Digits, ShiftState::Off, "#+=", false},
        {"=", KeyLayer::Symbols, ShiftState::Off, "=", true},
        {"€", KeyLayer::Symbols, ShiftState::Off, "€", true},
        {" ", KeyLayer::Digits, ShiftState::Off, "space", true},
        {"\n", KeyLayer::Letters, ShiftState::Once, "return", true},
        {"é", KeyLayer::Letters, ShiftState::Off, "", false},
        {"\t", KeyLayer::Letters, ShiftState::Off, "", false},
        {"ab", KeyLayer::Letters, ShiftState::Off, "", false},
        {"", KeyLayer::Letters, ShiftState::Off, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.character + "] from " + name(c.layer));
        const auto step = nextKeyToType(c.character, c.layer, c.shift);
        // An empty caption means no step is expected, so the case ends before the checks that read
        // one.
        if (!*c.caption) {
            EXPECT_FALSE(step);
            continue;
        }
        ASSERT_TRUE(step);
        EXPECT_EQ(step->caption, c.caption);
        EXPECT_EQ(step->typesCharacter, c.typesCharacter);
    }
}

}  // namespace
}  // namespace kt8
