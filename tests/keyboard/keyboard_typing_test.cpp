// Typing on the on-screen keyboard by taps on its keys: whole texts, the keys a host keyboard
// names, and the reasons typing stops.
#include <gtest/gtest.h>

#include "platform/keyboard/AccentedForms.h"
#include "platform/keyboard/KeyboardTyping.h"
#include "platform/keyboard/SentenceRules.h"
#include "tests/keyboard/KeyboardFixture.h"

namespace kt8::test {
namespace {

using KeyboardTyping = KeyboardTest;

TEST_F(KeyboardTyping, EachTextIsTypedExactlyAndInOrder) {
    const char* const texts[] = {
        "hello",
        "Hello World",
        "ABC def GHI",
        "2024-05-01 12:30",
        "a1A!b2B?",
        "Hi! How's it going? (fine), \"quoted\" & 100% sure; a/b: @home $5",
        "[x] {y} #1 ^_^ *+= \\ | ~ <> \xE2\x82\xAC\xC2\xA3\xC2\xA5\xE2\x80\xA2",  // €£¥•
        "line one\nLine Two\n\n",
        // Held on their letters' keys: café crème, Straße, ÉCOLE naïve, Łódź, ŸÆŒ.
        "caf\xC3\xA9 cr\xC3\xA8me",
        "Stra\xC3\x9F"
        "e",
        "\xC3\x89"
        "COLE na\xC3\xAFve",
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA",
        "\xC5\xB8\xC3\x86\xC5\x92",
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        this->text()->setText(nullptr);
        const Result<void> done = typeText(text);
        EXPECT_TRUE(done) << done.error();
        EXPECT_EQ(typed(), text);
    }
    EXPECT_EQ(decoyTaps(), 0) << "only keys are tapped";
}

TEST_F(KeyboardTyping, ShiftLeftOnByAPersonIsTappedOffForSmallLetters) {
    // Once, just tapped (a quick second tap locks it on), and locked on.
    for (int shiftTaps : {1, 2}) {
        SCOPED_TRACE(shiftTaps);
        text()->setText(nullptr);
        // Within a sentence, where shift is off until tapped.
        ASSERT_TRUE(typeText("x "));
        for (int i = 0; i < shiftTaps; ++i) tapWithFinger(KeyIdentity::named(KeyKind::Shift));
        EXPECT_NE(keyplane()->shift(), ShiftState::Off);
        const Result<void> done = typeText("aB c");
        EXPECT_TRUE(done) << done.error();
        EXPECT_EQ(typed(), "x aB c");
        EXPECT_EQ(keyplane()->shift(), ShiftState::Off);
    }
}

TEST_F(KeyboardTyping, TypingStartsFromTheLayerAPersonLeftShown) {
    tapWithFinger(KeyIdentity::layer(KeyLayer::Digits));
    tapWithFinger(KeyIdentity::layer(KeyLayer::Symbols));
    const Result<void> done = typeText("=x=7");
    EXPECT_TRUE(done) << done.error();
    EXPECT_EQ(typed(), "=x=7");
}

TEST_F(KeyboardTyping, ACharacterNoKeyTypesStopsTypingWithItsReason) {
    struct Case {
        const char* text;
        const char* before;  // typed before it stops
        const char* reason;
    };
    const Case cases[] = {
        {"ok \xC4\x9F then", "ok ", "no key types \"\xC4\x9F\""},  // ğ: no letter offers it
        {"tab\there", "tab", "no key types \"\t\""},
        {"\xFF"
         "after",
         "", "no key types \"\xFF\""},           // not UTF-8
        {"\x80y", "", "no key types \"\x80\""},  // a continuation byte with no lead
        {"cut \xE2\x82", "cut ", "no key types \"\xE2\x82\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        text()->setText(nullptr);
        const Result<void> done = typeText(c.text);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error(), c.reason);
        EXPECT_EQ(typed(), c.before);
    }
}

TEST_F(KeyboardTyping, DeleteAndReturnArePressedByName) {
    text()->setText("abc"_ns);
    EXPECT_TRUE(pressKey(NamedKey::Delete));
    EXPECT_EQ(typed(), "ab");
    EXPECT_TRUE(pressKey(NamedKey::Return));
    EXPECT_EQ(typed(), "ab\n");
    // Delete and return are on every layer: pressing them taps no layer key first.
    EXPECT_TRUE(typeText("1#"));
    EXPECT_EQ(keyplane()->layer(), KeyLayer::Symbols);
    EXPECT_TRUE(pressKey(NamedKey::Delete));
    EXPECT_TRUE(pressKey(NamedKey::Return));
    EXPECT_EQ(keyplane()->layer(), KeyLayer::Symbols);
    EXPECT_EQ(typed(), "ab\n1\n");
    text()->setText(nullptr);
    EXPECT_TRUE(pressKey(NamedKey::Delete)) << "nothing to delete is no fault";
    EXPECT_EQ(typed(), "");
}

// Every reading of the time is a second after the one before: any turn of the run loop would
// find delete's repeat overdue.
class RacingClock final : public RunLoopClock {
public:
    double now() override { return now_ += 1; }
    void sleepFor(double) override {}

private:
    double now_ = 0;
};

TEST_F(KeyboardTyping, NoTimerFiresWithinATap) {
    text()->setText("abcdef"_ns);
    UIApplication* app = UIApplication::sharedApplication();
    app->setClock(std::make_shared<RacingClock>());
    EXPECT_TRUE(pressKey(NamedKey::Delete));
    EXPECT_EQ(typed(), "abcde") << "one tap of delete deletes one character";
    EXPECT_TRUE(typeText("X"));
    EXPECT_EQ(typed(), "abcdeX");
    app->runPendingWork();
    EXPECT_EQ(typed(), "abcdeX") << "the lifted finger left no repeat behind";
    app->setClock(clock_);
}

// What the host's keyboard sends is typed as it comes, but a held key waits on the loop: the loop
// stays free while the forms show, and what comes meanwhile, keys named or not, is typed after it.
TEST_F(KeyboardTyping, TheHostsTypingHoldsKeysWithoutHoldingTheLoop) {
    UIApplication* app = UIApplication::sharedApplication();
    typeTextFromHost("a\xC3\xA7");  // aç
    pressKeyFromHost(NamedKey::Return);
    typeTextFromHost("\xC4\x9F\xC3\x89!");  // ğ, which no key types, then É!
    pressKeyFromHost(NamedKey::Delete);
    EXPECT_EQ(typed(), "a") << "the rest waits behind the held key";
    ASSERT_TRUE(keyplane()->balloon());
    EXPECT_EQ(keyplane()->balloon()->captions(), std::vector<std::string>{"c"});
    clock_->advance(kAccentedFormsDelay);
    app->runPendingWork();
    EXPECT_EQ(typed(), "a\xC3\xA7\n") << "the form chosen, then the return that waited";
    ASSERT_TRUE(keyplane()->balloon());
    EXPECT_EQ(keyplane()->balloon()->captions(), std::vector<std::string>{"E"}) << "shift taken for the capital";
    settle();
    EXPECT_EQ(typed(), "a\xC3\xA7\n\xC3\x89");
    EXPECT_EQ(keyplane()->balloon(), nullptr);
    EXPECT_FALSE(app->secondsUntilNextTimer());
    EXPECT_EQ(keyplane()->shift(), ShiftState::Off);
}

// A host key the keyboard lacks waits behind a held key too: the caret moves where the person
// moved it, after the letter they typed before.
TEST_F(KeyboardTyping, TheHostsOtherKeysKeepTheirTurnBehindAHeldKey) {
    typeTextFromHost("ab\xC3\xA9");  // abé
    afterHostTyping([this] { text()->setCaretOffset(0); });
    typeTextFromHost("X");
    EXPECT_EQ(typed(), "ab") << "the caret's move waits behind the held e";
    settle();
    EXPECT_EQ(typed(), "Xab\xC3\xA9");
}

// Two spaces from the host stay two spaces, the second waiting out the double-space interval on
// the loop's timers, not on its clock, so the app goes on meanwhile.
TEST_F(KeyboardTyping, TheHostsSecondSpaceWaitsOnTheLoopsTimers) {
    typeTextFromHost("a  b");
    EXPECT_EQ(typed(), "a ") << "the second space waits";
    EXPECT_NEAR(*UIApplication::sharedApplication()->secondsUntilNextTimer(), kDoubleSpaceInterval, 1e-3);
    settle();
    EXPECT_EQ(typed(), "a  b");
}

TEST_F(KeyboardTyping, NothingIsTypedWithoutAKeyboardUp) {
    text()->resignFirstResponder();
    settle();
    EXPECT_EQ(typeText("a").error(), "no keyboard is up");
    EXPECT_EQ(pressKey(NamedKey::Return).error(), "no keyboard is up");
    // On its way up the keys are not where they are drawn yet.
    ASSERT_TRUE(text()->becomeFirstResponder());
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_EQ(typeText("a").error(), "no keyboard is up");
    EXPECT_EQ(typed(), "");
}

TEST_F(KeyboardTyping, AViewInFrontOfTheKeyboardIsNotTypedThrough) {
    const Ref<UIView> cover = adopt(UIView::alloc()->initWithFrame(window()->bounds()));
    window()->addSubview(cover.get());
    // A capital, as the empty text starts a sentence: the first key tapped is the letter's own.
    const Result<void> done = typeText("Q");
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "something in front of the keyboard covers the key for \"Q\"");
    cover->removeFromSuperview();
    EXPECT_TRUE(typeText("Q"));
    EXPECT_EQ(typed(), "Q");
}

TEST_F(KeyboardTyping, AScriptTypesOnTheKeysNotOnWhatSharesTheirCaption) {
    EXPECT_EQ(play("type \"banana\"\nexpect-text \"typed text\" \"banana\""), "");
    EXPECT_EQ(decoyTaps(), 0);
    // The button is what a search of the window for "a" finds.
    EXPECT_EQ(play("tap \"a\""), "");
    EXPECT_EQ(decoyTaps(), 1);
    EXPECT_EQ(play("type \"\xC4\x9F\""), "line 1 `type \"\xC4\x9F\"`: no key types \"\xC4\x9F\"");
}

}  // namespace
}  // namespace kt8::test
