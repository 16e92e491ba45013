// Shift that follows the text before the caret, and two quick spaces that end a sentence, as a
// person's fingers meet them on the keys; and typing, which must type exactly its text all the same.
#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard/KeyboardTyping.h"
#include "platform/keyboard/SentenceRules.h"
#include "tests/keyboard/KeyboardFixture.h"

namespace kt8::test {
namespace {

using SentenceKeys = KeyboardTest;

const KeyIdentity kSpace = KeyIdentity::named(KeyKind::Space);
const KeyIdentity kDelete = KeyIdentity::named(KeyKind::Delete);
const KeyIdentity kReturn = KeyIdentity::named(KeyKind::Return);
const KeyIdentity kShift = KeyIdentity::named(KeyKind::Shift);

TEST_F(SentenceKeys, ShiftComesOnWhereASentenceStartsWhenTheKeyboardComesUp) {
    struct Case {
        const char* text;
        ShiftState shift;
    };
    // A stop, "!" or "?" counts only once a space follows it, so "Hi." stays off while "Hi. "
    // turns shift on; a line break needs no space after it, and a comma with a space starts
    // nothing.
    const Case cases[] = {
        {"", ShiftState::Once},     {"Hi. ", ShiftState::Once}, {"Hi! ", ShiftState::Once},
        {"Hi? ", ShiftState::Once}, {"Hi\n", ShiftState::Once}, {"Hi", ShiftState::Off},
        {"Hi ", ShiftState::Off},   {"Hi.", ShiftState::Off},   {"Hi, ", ShiftState::Off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Giving up first responder and running the loop takes the keyboard down, so that each
        // case brings it up anew on its own text.
        text()->resignFirstResponder();
        settle();
        text()->setText(NSString::stringWithUTF8String(c.text));
        ASSERT_TRUE(text()->becomeFirstResponder());
        settle();
        EXPECT_EQ(keyplane()->shift(), c.shift);
    }
}

// Each key tapped, and each move of the caret, sets shift afresh from the text before the caret;
// a locked shift stays locked.
TEST_F(SentenceKeys, ShiftFollowsEveryKeyAndTheCaret) {
    struct Step {
        KeyIdentity tap;
        const char* typed;
        ShiftState shift;
    };
    // One unbroken run: each row begins with the text, layer and shift the row above left.
    // Deleting the Y gives "Hi? " and shift comes back; the tap on shift then turns it off by
    // hand. Two taps after "o" go from off to once to locked, and the lock outlasts both "K" and
    // the line break.
    const Step steps[] = {
        {KeyIdentity::character("H"), "H", ShiftState::Off},
        {KeyIdentity::character("i"), "Hi", ShiftState::Off},
        {KeyIdentity::layer(KeyLayer::Digits), "Hi", ShiftState::Off},
        {KeyIdentity::character("?"), "Hi?", ShiftState::Off},
        {kSpace, "Hi? ", ShiftState::Off},  // no shift among the digits
        {KeyIdentity::layer(KeyLayer::Letters), "Hi? ", ShiftState::Once},
        {KeyIdentity::character("Y"), "Hi? Y", ShiftState::Off},
        {kReturn, "Hi? Y\n", ShiftState::Once},
        {kDelete, "Hi? Y", ShiftState::Off},
        {kDelete, "Hi? ", ShiftState::Once},
        {kShift, "Hi? ", ShiftState::Off},
        {KeyIdentity::character("o"), "Hi? o", ShiftState::Off},
        {kShift, "Hi? o", ShiftState::Once},
        {kShift, "Hi? o", ShiftState::Locked},
        {KeyIdentity::character("K"), "Hi? oK", ShiftState::Locked},
        {kReturn, "Hi? oK\n", ShiftState::Locked},
    };
    ASSERT_EQ(keyplane()->shift(), ShiftState::Once) << "the empty text starts a sentence";
    for (const Step& step : steps) {
        SCOPED_TRACE(nameOf(step.tap) + " after " + testing::PrintToString(typed()));
        tapWithFinger(step.tap);
        EXPECT_EQ(typed(), step.typed);
        EXPECT_EQ(keyplane()->shift(), step.shift);
    }
    // One tap unlocks shift and leaves it off, though the text ends in a line break: the tap wins
    // over the text. The caret checks need this, as a locked shift would not follow the caret.
    tapWithFinger(kShift);
    ASSERT_EQ(keyplane()->shift(), ShiftState::Off);
    text()->setCaretOffset(4);
    EXPECT_EQ(keyplane()->shift(), ShiftState::Once) << "the caret moved to after \"Hi? \"";
    text()->setCaretOffset(2);
    EXPECT_EQ(keyplane()->shift(), ShiftState::Off) << "the caret moved to after \"Hi\"";
}

// Taps of space and delete, each after `wait` seconds.
struct Tap {
    KeyIdentity key;
    double wait;
};

TEST_F(SentenceKeys, TwoQuickSpacesAfterAWordEndTheSentence) {
    constexpr double quick = kDoubleSpaceInterval / 2, slow = kDoubleSpaceInterval * 1.5;
    struct Case {
        const char* what;
        const char* before;
        std::vector<Tap> taps;
        const char* typed;
    };
    // The second space depends on the text before it. "Hi " ends a word, so a quick space makes it
    // "Hi. "; a third finds "Hi. ", whose space follows a stop, and is added plainly. After the
    // delete the text is "Hi" again, with no space to turn into a stop.
    const Case cases[] = {
        {"after a word", "Hi", {{kSpace, 0}, {kSpace, quick}}, "Hi. "},
        {"after a number", "at 5", {{kSpace, 0}, {kSpace, quick}}, "at 5. "},
        {"too slowly", "Hi", {{kSpace, 0}, {kSpace, slow}}, "Hi  "},
        {"after a full stop", "Hi.", {{kSpace, 0}, {kSpace, quick}}, "Hi.  "},
        {"at the start", "", {{kSpace, 0}, {kSpace, quick}}, "  "},
        {"after a space", "Hi ", {{kSpace, 0}, {kSpace, quick}}, "Hi   "},
        {"a third space", "Hi", {{kSpace, 0}, {kSpace, quick}, {kSpace, quick}}, "Hi.  "},
        {"with a delete between", "Hi", {{kSpace, 0}, {kDelete, quick}, {kSpace, quick}}, "Hi "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop adds no time between cases, so "after a space" begins right after the space
        // that ended the case before it, with "Hi " before the caret, and still expects a plain
        // space: a pair must not reach across a text set anew.
        text()->setText(NSString::stringWithUTF8String(c.before));
        for (const Tap& tap : c.taps) {
            clock_->advance(tap.wait);
            tapWithFinger(tap.key);
        }
        EXPECT_EQ(typed(), c.typed);
    }
    text()->setText("Hi"_ns);
    tapWithFinger(kSpace);
    tapWithFinger(kSpace);
    EXPECT_EQ(keyplane()->shift(), ShiftState::Once) << "a new sentence starts after the stop";
}

TEST_F(SentenceKeys, TypingTypesDoubleSpacesAndSmallLettersAfterStopsExactly) {
    const char* const texts[] = {
        "two  spaces",
        "Stop.  Then two spaces",
        "three   spaces and  \n  around a line",
        "no capital. after a stop! or? a line\nhere",
        "  ",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        // Starts from an empty text, where shift comes on by itself, so even the first small
        // letter of "two  spaces" has a shift to get past. The loop's `text` hides the fixture's
        // method, hence `this->`.
        this->text()->setText(nullptr);
        const Result<void> done = typeText(text);
        EXPECT_TRUE(done) << done.error();
        EXPECT_EQ(typed(), text);
    }
}

}  // namespace
}  // namespace kt8::test
