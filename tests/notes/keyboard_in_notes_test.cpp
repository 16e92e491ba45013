// The keyboard in Notes: raised by the note, built once with the hook library's tint, typed on by
// scripts and fingers, put away by "Done", and turned with the interface.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/NSLog.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/text.h"
#include "platform/keyboard/KeyboardClasses.h"
#include "platform/system/ElementFinder.h"
#include "platform/uikit/UIScreen.h"
#include "tests/notes/NotesFixture.h"
#include "tests/support/ViewDump.h"

namespace kt8::test {
namespace {

using KeyboardInNotes = NotesTest;

// The comparison is exact, so a keyboard still moving fails it. The message spells out the frame
// that was found.
void expectFrame(CGRect frame, CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    EXPECT_EQ(frame, CGRectMake(x, y, width, height)) << "{" << frame.origin.x << ", " << frame.origin.y << ", "
                                                      << frame.size.width << ", " << frame.size.height << "}";
}

// A missing colour ends this helper but not the test that called it, since ASSERT_TRUE returns
// only from the function it stands in.
void expectColour(const UIColor* colour, const CGFloat (&expected)[4]) {
    ASSERT_TRUE(colour);
    CGFloat c[4] = {};
    colour->getRed(&c[0], &c[1], &c[2], &c[3]);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i], expected[i], 1e-6) << "component " << i;
}

// Focus is given directly and the clock moved by hand, not by a script, so that the rise can be
// looked at before it ends.
TEST_F(KeyboardInNotes, TappingTheNoteRaisesTheKeyboardFromTheBottomOfTheScreen) {
    UIApplication* app = UIApplication::sharedApplication();
    ASSERT_TRUE(note()->becomeFirstResponder());
    app->runPendingWork();
    const UIView* board = keyboard().keyboard.get();
    EXPECT_EQ(board->superview(), window());
    EXPECT_TRUE(KeyboardPresenter::shared().isRaised());
    EXPECT_FALSE(KeyboardPresenter::shared().isShown()) << "still on its way up";
    // The portrait screen is 568 points high and the resting keyboard 216, so its top edge travels
    // from about 568 up to 352. A top at 560 or lower has hardly left the bottom.
    EXPECT_GE(board->frame().origin.y, 560);

    // This must land inside the animation: the two checks below are strict, so neither the start
    // nor the end of the way passes. With the 0.2 seconds added later, 0.325 in all, the rise is
    // over.
    clock_->advance(0.125);
    app->runPendingWork();
    const CGFloat halfway = board->frame().origin.y;
    EXPECT_GT(halfway, 352);
    EXPECT_LT(halfway, 560);

    clock_->advance(0.2);
    app->runPendingWork();
    expectFrame(board->frame(), 0, 352, 320, 216);
    EXPECT_TRUE(KeyboardPresenter::shared().isShown());
    EXPECT_FALSE(app->secondsUntilNextTimer()) << "a keyboard at rest sets no timers";
    expectFrame(window()->keyboardFrame(), 0, 352, 320, 216);
    EXPECT_EQ(note()->keyboardInset(), 216) << "the note reaches the bottom of the screen";
}

// The tint is read while a keyboard is being built. Changing the setting between two raises
// therefore shows whether the second one built anything: the old colour, the same pointers and a
// log without a size query all say it did not.
TEST_F(KeyboardInNotes, TheKeyboardIsBuiltOnceWithTheSavedTintAndKeptForTheProcess) {
    // A script that plays to its end gives back an empty string; otherwise the string says which
    // line failed and why. Comparing with "" puts that reason into the test's output.
    EXPECT_EQ(play("tap \"note text\""), "");
    const BuiltKeyboard& built = keyboard();
    ASSERT_TRUE(built.backdrop);
    expectColour(built.backdrop->backgroundColor(), kSavedColour);
    ASSERT_EQ(built.backdrop->subviews().size(), 3u) << "the platform's own child, the colour view and the picture";
    expectColour(built.backdrop->subviews()[1]->backgroundColor(), kSavedColour);
    EXPECT_FALSE(built.lightKeyboard);
    const UIView* board = built.keyboard.get();
    const UIView* backdrop = built.backdrop.get();

    EXPECT_EQ(play("tap \"Done\""), "");
    const CGFloat other[4] = {0.9, 0.1, 0.2, 1};
    writeSettings(other);
    std::vector<std::string> sizeQueries;
    {
        // The observer lives only for this block, so it hears the second raise and not the
        // building of `fresh` further down.
        SystemLogObserver observer([&](const std::string& line) {
            if (line.find("updateFrame") != std::string::npos) sizeQueries.push_back(line);
        });
        EXPECT_EQ(play("tap \"note text\""), "");
    }
    EXPECT_TRUE(KeyboardPresenter::shared().isShown());
    EXPECT_EQ(keyboard().keyboard.get(), board);
    EXPECT_EQ(keyboard().backdrop.get(), backdrop);
    EXPECT_EQ(board->subviews().size(), 2u) << "one backdrop and one plane of keys";
    EXPECT_TRUE(sizeQueries.empty()) << "the second raise asked for no new keyboard";
    expectColour(keyboard().backdrop->backgroundColor(), kSavedColour);

    // A keyboard built now, as a new process would build it, shows the new setting.
    const BuiltKeyboard fresh = buildKeyboard(UIInterfaceOrientationPortrait);
    expectColour(fresh.backdrop->backgroundColor(), other);
    // Puts the first tint back, or the other colour would stay in the settings for whatever reads
    // them next.
    writeSettings(kSavedColour);
}

TEST_F(KeyboardInNotes, TheRaisedKeyboardShowsTheTintBetweenItsKeys) {
    EXPECT_EQ(play("tap \"note text\""), "");
    // Passing true asks for a frame even if nothing has changed since the last one.
    auto frame = UIApplication::sharedApplication()->renderIfNeeded(true);
    ASSERT_TRUE(frame);
    const CGFloat scale = UIScreen::mainScreen()->scale();
    // The left margin beside the second row: the colour view under a transparent picture.
    const gfx::RGBA8 margin = frame->pixel(int(2 * scale), int((352 + 80) * scale));
    // The three values are about a quarter, a half and three quarters of 255. The tolerance of 1
    // leaves room for rounding to whole bytes.
    EXPECT_NEAR(margin.r, 64, 1);
    EXPECT_NEAR(margin.g, 128, 1);
    EXPECT_NEAR(margin.b, 191, 1);
}

TEST_F(KeyboardInNotes, AScriptTypesCapitalsDigitsSpacesAndNewLines) {
    // The doubled backslash leaves `\n` as two characters in the script, which turns them into a
    // new line when it types or compares. A single backslash would end the script's line in the
    // middle of the string.
    EXPECT_EQ(play("tap \"note text\"\n"
                   "type \"Hello World 42\\n!\"\n"
                   "expect-text \"note text\" \"Hello World 42\\n!\""),
              "");
    EXPECT_EQ(note()->text()->string(), "Hello World 42\n!");
    // This script starts on whatever layer and shift the last one ended with, so the way to each
    // character has to be found from there.
    EXPECT_EQ(play("type \"[x]\""), "");
    EXPECT_EQ(note()->text()->string(), "Hello World 42\n![x]");
    // The whole text must match, so "Hello" fails although the note begins with it. The message
    // writes the new line as `\n`, which keeps it on one line.
    EXPECT_EQ(play("expect-text \"note text\" \"Hello\""),
              "line 1 `expect-text \"note text\" \"Hello\"`: the text view \"note text\" holds \"Hello World "
              "42\\n![x]\", not \"Hello\"");
}

// Each accented letter is held on its letter's key until the forms show, then chosen: the held
// key types nothing of its own, and the shift for a capital form lasts for that form only.
TEST_F(KeyboardInNotes, AScriptTypesAccentedLettersByHoldingTheirKeys) {
    EXPECT_EQ(play("tap \"note text\"\n"
                   "type \"caf\xC3\xA9 cr\xC3\xA8me\"\n"
                   "expect-text \"note text\" \"caf\xC3\xA9 cr\xC3\xA8me\""),
              "");  // café crème
    EXPECT_EQ(note()->text()->string(), "caf\xC3\xA9 cr\xC3\xA8me");
    EXPECT_EQ(play("type \" \xC3\x89t\xC3\xA9\""), "");  // Été
    EXPECT_EQ(note()->text()->string(), "caf\xC3\xA9 cr\xC3\xA8me \xC3\x89t\xC3\xA9");
    EXPECT_EQ(keyplane()->balloon(), nullptr) << "no balloon is left behind";
}

TEST_F(KeyboardInNotes, ScriptCommandsThatCannotBePlayedSayWhy) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case beforeKeyboard[] = {
        {"type \"a\"", "no keyboard is up"},
        {"expect-text \"Done\" \"\"", "\"Done\" is not a text view"},
        {"expect-text \"diary\" \"\"", "nothing titled \"diary\" is visible"},
        {"home", "only the device plays this"},
        {"open \"Notes\"", "only the device plays this"},
        {"quit \"Notes\"", "only the device plays this"},
        {"turn landscape", "only the device plays this"},
    };
    for (const Case& c : beforeKeyboard) EXPECT_EQ(play(c.line), std::string("line 1 `") + c.line + "`: " + c.reason);

    EXPECT_EQ(play("tap \"note text\""), "");
    EXPECT_EQ(play("type \"ab\xC4\x9F\""), "line 1 `type \"ab\xC4\x9F\"`: no key types \"\xC4\x9F\"");  // ğ
    EXPECT_EQ(note()->text()->string(), "ab") << "what has keys is typed up to the first that has none";
    EXPECT_EQ(play("type \"\t\""), "line 1 `type \"\t\"`: no key types \"\t\"");
}

TEST_F(KeyboardInNotes, ShiftTypesOneCapitalAndTwoQuickTapsLockIt) {
    EXPECT_EQ(play("tap \"note text\""), "");
    tapKey("shift");
    EXPECT_EQ(keyplane()->shift(), ShiftState::Off) << "a tap turns off the shift a new note starts with";
    tapKey("shift");
    EXPECT_EQ(keyplane()->shift(), ShiftState::Once);
    tapKey("H");
    EXPECT_EQ(keyplane()->shift(), ShiftState::Off);
    tapKey("i");
    EXPECT_EQ(note()->text()->string(), "Hi");

    tapKey("shift");
    tapKey("shift");
    EXPECT_EQ(keyplane()->shift(), ShiftState::Locked);
    tapKey("A");
    tapKey("B");
    EXPECT_EQ(keyplane()->shift(), ShiftState::Locked);
    tapKey("shift");
    EXPECT_EQ(keyplane()->shift(), ShiftState::Off);
    tapKey("c");
    EXPECT_EQ(note()->text()->string(), "HiABc");

    // Too slow for a double tap, or with a letter between: shift turns off, or types one capital.
    tapKey("shift");
    clock_->advance(kShiftDoubleTapInterval + 0.05);
    tapKey("shift");
    EXPECT_EQ(keyplane()->shift(), ShiftState::Off);
    tapKey("shift");
    tapKey("D");
    tapKey("shift");
    EXPECT_EQ(keyplane()->shift(), ShiftState::Once);
    tapKey("E");
    tapKey("f");
    EXPECT_EQ(note()->text()->string(), "HiABcDEf");
}

// Keys are found by the caption they show, so each tap also proves that the layer before it is up.
// "return" types its new line on Symbols and leaves that layer in place, as "ABC" is still there
// to tap.
TEST_F(KeyboardInNotes, LayerKeysSwitchBetweenLettersDigitsAndSymbols) {
    EXPECT_EQ(play("tap \"note text\""), "");
    tapKey("123");
    EXPECT_EQ(keyplane()->layer(), KeyLayer::Digits);
    tapKey("7");
    tapKey("#+=");
    EXPECT_EQ(keyplane()->layer(), KeyLayer::Symbols);
    tapKey("%");
    tapKey("return");
    tapKey("ABC");
    EXPECT_EQ(keyplane()->layer(), KeyLayer::Letters);
    tapKey("space");
    tapKey("z");
    EXPECT_EQ(note()->text()->string(), "7%\n z");
}

TEST_F(KeyboardInNotes, DeleteRepeatsWhileItIsHeld) {
    EXPECT_EQ(play("tap \"note text\""), "");
    note()->setText("abcdefghijklmnop"_ns);
    UIApplication* app = UIApplication::sharedApplication();
    // Moves the clock, lets the run loop turn once and gives back the length left. That is a count
    // of bytes, which equals characters here because the text is plain ASCII.
    auto step = [&](double seconds) {
        clock_->advance(seconds);
        app->runPendingWork();
        return note()->text()->string().size();
    };

    // Only the start of the touch is sent, so the finger stays down while the clock moves. A whole
    // tap would lift it at once.
    touchKey("delete", UITouchPhaseBegan);
    EXPECT_EQ(note()->text()->string(), "abcdefghijklmno") << "one character as the finger comes down";
    EXPECT_TRUE(key("delete")->isHighlighted());
    // Of 16 letters, 15 are left after the touch. Time then stands 0.05 short of the delay, and
    // the next step passes it by 0.05, leaving 14. Each full interval after that takes one more;
    // the extra 0.01 makes sure the repeat is due.
    EXPECT_EQ(step(kDeleteRepeatDelay - 0.05), 15u) << "no repeat before the delay";
    EXPECT_EQ(step(0.1), 14u);
    EXPECT_EQ(step(kDeleteRepeatInterval + 0.01), 13u);
    EXPECT_EQ(step(kDeleteRepeatInterval + 0.01), 12u);
    // Half an interval takes nothing, and the second half completes it, so the length goes from 12
    // to 11 only on the next line.
    EXPECT_EQ(step(kDeleteRepeatInterval / 2), 12u);
    EXPECT_EQ(step(kDeleteRepeatInterval / 2 + 0.01), 11u);

    touchKey("delete", UITouchPhaseEnded);
    EXPECT_FALSE(key("delete")->isHighlighted());
    // Two seconds would be long enough for many repeats if the timer were still set.
    EXPECT_EQ(step(2), 11u) << "lifting the finger stops it";
    EXPECT_FALSE(app->secondsUntilNextTimer());

    EXPECT_EQ(play("tap \"delete\"\ntap \"delete\""), "");
    EXPECT_EQ(note()->text()->string(), "abcdefghi") << "a tap deletes one, however long the script waits after it";
}

// Resigning, lowering, hiding and giving back the inset all follow from the one tap on "Done", and
// the text typed before it stays.
TEST_F(KeyboardInNotes, DonePutsTheKeyboardAwayAndTheNoteTakesBackItsRoom) {
    EXPECT_EQ(play("tap \"note text\"\ntype \"x\""), "");
    EXPECT_EQ(play("tap \"Done\""), "");
    EXPECT_FALSE(note()->isFirstResponder());
    EXPECT_FALSE(KeyboardPresenter::shared().isRaised());
    EXPECT_FALSE(KeyboardPresenter::shared().isShown());
    EXPECT_TRUE(keyboard().keyboard->isHidden());
    EXPECT_GE(keyboard().keyboard->frame().origin.y, 568);
    EXPECT_TRUE(CGRectIsEmpty(window()->keyboardFrame()));
    EXPECT_EQ(note()->keyboardInset(), 0);
    // The built keyboard still exists after it is put away, but its keys can no longer be found by
    // title, so a script cannot tap them out of sight.
    EXPECT_EQ(play("tap \"q\""), "line 1 `tap \"q\"`: no visible element titled \"q\"");
    EXPECT_EQ(play("type \"y\""), "line 1 `type \"y\"`: no keyboard is up");
    EXPECT_EQ(note()->text()->string(), "x");
}

TEST_F(KeyboardInNotes, TheCaretIsScrolledAboveTheKeyboard) {
    EXPECT_EQ(play("tap \"note text\""), "");
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "note\n";
    // Setting the text leaves the caret at its end, so the typing below happens on the last line,
    // far under the keyboard's edge until the note scrolls.
    note()->setText(NSString::stringWithUTF8String(lines));
    EXPECT_EQ(play("type \"end\""), "");
    // Without a view to convert to, the rectangle comes out in the window's coordinates, where the
    // bar ends at 64 and the keyboard begins at 352.
    const CGRect caret = note()->convertRect(note()->caretRect(), nullptr);
    EXPECT_GT(caret.origin.y, 64);
    EXPECT_LE(CGRectGetMaxY(caret), 352) << "the caret stays in the part of the note the keyboard leaves";
}

TEST_F(KeyboardInNotes, TheCaretPlacedAnywhereInALongNoteIsScrolledIntoTheSeenPart) {
    EXPECT_EQ(play("tap \"note text\""), "");
    const std::string text = longNote(10000);
    note()->setText(NSString::stringWithUTF8String(text));
    // The offsets come from the first text, and each round adds a line, so they stay within the
    // note. SIZE_MAX lies beyond any end and stands for the last position. The zero is spelled as
    // a size_t because the list needs one type throughout.
    for (const std::size_t at : {std::size_t{0}, text.size() / 2, text.size() / 3, SIZE_MAX}) {
        note()->setCaretOffset(at);
        EXPECT_EQ(play("type \"line\\n\""), "") << at;
        const CGRect caret = note()->convertRect(note()->caretRect(), nullptr);
        EXPECT_GE(caret.origin.y, 64) << at << ": below the bar";
        EXPECT_LE(CGRectGetMaxY(caret), 352) << at << ": above the keyboard";
    }
}

// The turn keeps the same views and gives them new frames. Upright the keyboard is 320 by 216 with
// its top at 352; sideways it is 568 by 162, with its top at 320 - 162 = 158.
TEST_F(KeyboardInNotes, TurningGivesTheKeyboardItsLandscapeSizeAndTheBackdropFollowsByItsMasks) {
    EXPECT_EQ(play("tap \"note text\""), "");
    const BuiltKeyboard& built = keyboard();
    const UIView* board = built.keyboard.get();
    ASSERT_TRUE(built.backdrop);
    // Held by reference through both turns, which is sound only while the keyboard is turned and
    // not built anew.
    const auto& layers = built.backdrop->subviews();
    ASSERT_EQ(layers.size(), 3u);
    constexpr NSUInteger kFlexibleSize = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    EXPECT_EQ(layers[0]->autoresizingMask(), kFlexibleSize);
    // Without a mask the colour view keeps its 1024 by 1024 whichever way the screen is held,
    // large enough to cover the backdrop in both shapes.
    EXPECT_EQ(layers[1]->autoresizingMask(), UIViewAutoresizingNone);
    EXPECT_EQ(layers[2]->autoresizingMask(),
              kFlexibleSize | UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin);

    std::vector<std::string> log;
    {
        SystemLogObserver observer([&](const std::string& line) { log.push_back(line); });
        UIApplication::sharedApplication()->setInterfaceOrientation(UIInterfaceOrientationLandscapeRight);
        settle();
    }
    // The whole log is compared, so the size must be asked exactly once, and nothing else may be
    // logged during the turn.
    EXPECT_EQ(log, std::vector<std::string>{"updateFrame=======rect:{568, 162}"})
        << "the size is asked of the keyboard class";
    expectFrame(UIScreen::mainScreen()->bounds(), 0, 0, 568, 320);
    expectFrame(window()->bounds(), 0, 0, 568, 320);
    EXPECT_EQ(keyboard().keyboard.get(), board) << "turned, not built again";
    EXPECT_EQ(keyboard().size, kPhoneKeyboard.landscape);
    expectFrame(board->frame(), 0, 158, 568, 162);
    expectFrame(built.backdrop->frame(), 0, 0, 568, 162);
    expectFrame(layers[0]->frame(), 0, 0, 568, 162);
    expectFrame(layers[1]->frame(), 0, 0, 1024, 1024);
    expectFrame(layers[2]->frame(), 0, 0, 568, 162);
    expectFrame(keyplane()->frame(), 0, 0, 568, 162);
    EXPECT_EQ(note()->keyboardInset(), 162);
    EXPECT_EQ(play("type \"Turned 1\"\nexpect-text \"note text\" \"Turned 1\""), "");

    // Turning back must give the exact first frames, so nothing may be lost or added in resizing
    // there and back.
    UIApplication::sharedApplication()->setInterfaceOrientation(UIInterfaceOrientationPortrait);
    settle();
    expectFrame(board->frame(), 0, 352, 320, 216);
    expectFrame(layers[2]->frame(), 0, 0, 320, 216);
    expectFrame(layers[1]->frame(), 0, 0, 1024, 1024);
}

TEST_F(KeyboardInNotes, AKeyboardTurnedWhileDownComesUpInTheNewShape) {
    EXPECT_EQ(play("tap \"note text\"\ntap \"Done\""), "");
    // Nothing is settled here, and the keyboard is hidden at this moment. The next raise has to
    // take its size from the new orientation, not from the frame it was put away with.
    UIApplication::sharedApplication()->setInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    EXPECT_EQ(play("tap \"note text\""), "");
    expectFrame(keyboard().keyboard->frame(), 0, 158, 568, 162);
}

// Every caption within its cap, every cap within the plane, no two caps overlapping.
void expectKeysFit(const UIKBKeyplaneView* plane) {
    // Caps are placed from the plane's own corner, so they are held against its bounds rather than
    // its frame, which is measured in the view above.
    const CGRect area = plane->bounds();
    const auto& keys = plane->keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const UIKBKeyView* key = keys[i].get();
        SCOPED_TRACE(key->caption());
        const CGRect cap = key->frame();
        EXPECT_TRUE(cap.origin.x >= 0 && cap.origin.y >= 0 && CGRectGetMaxX(cap) <= area.size.width &&
                    CGRectGetMaxY(cap) <= area.size.height);
        // Caption and font are read from the key as it stands, so the measure follows the capitals
        // and words now shown.
        const gfx::Size caption = gfx::measureText(key->caption(), key->captionFont());
        EXPECT_LE(caption.width, double(cap.size.width));
        EXPECT_LE(caption.height, double(cap.size.height));
        // Starting after `i` looks at each pair once. Two caps are apart if one lies wholly to the
        // left, right, above or below the other; edges that touch are allowed.
        for (std::size_t j = i + 1; j < keys.size(); ++j) {
            const CGRect o = keys[j]->frame();
            const bool apart = CGRectGetMaxX(cap) <= o.origin.x || CGRectGetMaxX(o) <= cap.origin.x ||
                               CGRectGetMaxY(cap) <= o.origin.y || CGRectGetMaxY(o) <= cap.origin.y;
            EXPECT_TRUE(apart) << "overlaps " << keys[j]->caption();
        }
    }
}

TEST_F(KeyboardInNotes, CaptionsFitTheirCapsInBothOrientationsAndEveryLayer) {
    EXPECT_EQ(play("tap \"note text\""), "");
    for (const UIInterfaceOrientation orientation :
         {UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeRight}) {
        SCOPED_TRACE(orientation);
        UIApplication::sharedApplication()->setInterfaceOrientation(orientation);
        settle();
        expectKeysFit(keyplane());
        // From the capitals an empty note starts with: small letters, capitals, capitals locked,
        // digits, symbols, and back to letters.
        for (const char* tap : {"shift", "shift", "shift", "123", "#+=", "ABC"}) {
            SCOPED_TRACE(std::string("after ") + tap);
            tapKey(tap);
            expectKeysFit(keyplane());
        }
        EXPECT_EQ(keyplane()->layer(), KeyLayer::Letters);
        EXPECT_EQ(keyplane()->shift(), ShiftState::Once) << "the empty note still starts a sentence";
    }
}

TEST_F(KeyboardInNotes, ADumpHoldsTheNotesText) {
    EXPECT_EQ(play("tap \"note text\"\ntype \"Say \\\"hi\\\"\"\ndump tree.json"), "");
    std::ifstream in(outputFolder() / "tree.json");
    std::stringstream contents;
    contents << in.rdbuf();
    const auto tree = parseJson(contents.str());
    ASSERT_TRUE(tree) << contents.str();
    const Json* text = findTitled(*tree, "note text");
    ASSERT_TRUE(text);
    EXPECT_EQ((*text)["class"].string(), "NoteTextView");
    EXPECT_EQ((*text)["text"].string(), "Say \"hi\"");
    const Json* done = findTitled(*tree, "Done");
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->has("text")) << "only text views hold text";
}

}  // namespace
}  // namespace kt8::test
