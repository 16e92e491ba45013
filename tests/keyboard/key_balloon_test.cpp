// The balloons a finger raises on the keys: a pressed character key's caption enlarged above it,
// following the finger from key to key, and a held letter's accented forms, among which the
// finger chooses what its lift types.
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/keyboard/AccentedForms.h"
#include "platform/uikit/UIScreen.h"
#include "tests/keyboard/KeyboardFixture.h"

namespace kt8::test {
namespace {

class KeyBalloon : public KeyboardTest {
protected:
    static CGPoint centreOf(CGRect windowRect) {
        return CGPointMake(CGRectGetMidX(windowRect), CGRectGetMidY(windowRect));
    }
    CGRect inWindow(const UIView* view) const { return view->convertRect(view->bounds(), nullptr); }
    CGRect inWindow(CGRect planeRect) const { return keyplane()->convertRect(planeRect, nullptr); }
    CGPoint centreOfKey(const std::string& caption) const {
        const UIKBKeyView* view = keyView(KeyIdentity::character(caption));
        return view ? centreOf(inWindow(view)) : CGPointZero;
    }
    // The finger's phase at a window point, then one turn of the loop.
    void finger(UITouchPhase phase, CGPoint point) {
        UIApplication* app = UIApplication::sharedApplication();
        app->touch(0, phase, point);
        app->runPendingWork();
    }
    // Moves the clock on by `seconds` and turns the loop once.
    void hold(double seconds) {
        clock_->advance(seconds);
        UIApplication::sharedApplication()->runPendingWork();
    }
    const KeyBalloonView* balloon() const { return keyplane()->balloon(); }
    // An empty text with small letters shown: the shift that comes on by itself at the start of
    // the text is tapped off, as these tests are about the balloon, not the case.
    void startAfresh() {
        text()->setText(nullptr);
        if (keyplane()->shift() == ShiftState::Once) tapWithFinger(KeyIdentity::named(KeyKind::Shift));
    }
};

// The pixel at a window point, in a screen drawn whole.
gfx::RGBA8 pixelAt(const gfx::Bitmap& screen, CGPoint point) {
    const CGFloat scale = UIScreen::mainScreen()->scale();
    return screen.pixel(int(point.x * scale), int(point.y * scale));
}

bool isWhite(gfx::RGBA8 p) { return p.r == 255 && p.g == 255 && p.b == 255; }

// Whether any pixel of the window area differs between the two screens.
bool drawnDifferently(const gfx::Bitmap& before, const gfx::Bitmap& after, CGRect area) {
    const CGFloat scale = UIScreen::mainScreen()->scale();
    for (int y = std::max(0, int(area.origin.y * scale)); y < int(CGRectGetMaxY(area) * scale); ++y)
        for (int x = std::max(0, int(area.origin.x * scale)); x < int(CGRectGetMaxX(area) * scale); ++x) {
            const gfx::RGBA8 a = before.pixel(x, y), b = after.pixel(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return true;
        }
    return false;
}

TEST_F(KeyBalloon, ACharacterKeyHeldShowsItsCaptionEnlargedAboveItUntilItLifts) {
    UIApplication* app = UIApplication::sharedApplication();
    const CGRect keyboard = inWindow(keyplane());
    // A key of each row of letters, at both ends of a row and in its middle.
    for (const char* caption : {"q", "p", "g", "l", "z", "m"}) {
        SCOPED_TRACE(caption);
        startAfresh();
        const UIKBKeyView* key = keyView(KeyIdentity::character(caption));
        ASSERT_TRUE(key);
        const CGRect cap = inWindow(key);
        const auto before = app->renderIfNeeded(true);
        finger(UITouchPhaseBegan, centreOf(cap));
        ASSERT_TRUE(balloon());
        EXPECT_FALSE(balloon()->showsForms());
        EXPECT_EQ(balloon()->captions(), std::vector<std::string>{caption});
        const CGRect top = inWindow(balloon()->topFrame());
        EXPECT_LE(CGRectGetMaxY(top), CGRectGetMinY(cap)) << "the top stands above the key";
        EXPECT_GT(top.size.width, cap.size.width) << "and is wider than it";
        EXPECT_GE(CGRectGetMinX(top), CGRectGetMinX(keyboard)) << "within the keyboard's width";
        EXPECT_LE(CGRectGetMaxX(top), CGRectGetMaxX(keyboard));
        const bool topRow = std::string("qp").find(caption) != std::string::npos;
        EXPECT_EQ(CGRectGetMinY(top) < CGRectGetMinY(keyboard), topRow) << "over the text from the top row only";

        // Drawn in the top's own colour beside its caption, where the keys or the text were, and
        // gone again once the finger lifts.
        const auto pressed = app->renderIfNeeded(true);
        EXPECT_TRUE(isWhite(pixelAt(*pressed, CGPointMake(CGRectGetMinX(top) + 4, CGRectGetMinY(top) + 8))));
        EXPECT_TRUE(drawnDifferently(*before, *pressed, top));
        finger(UITouchPhaseEnded, centreOf(cap));
        EXPECT_EQ(balloon(), nullptr);
        EXPECT_EQ(typed(), caption);
        EXPECT_FALSE(drawnDifferently(*before, *app->renderIfNeeded(true), top));
    }
}

TEST_F(KeyBalloon, KeysThatTypeNoCharacterShowNoBalloon) {
    for (const KeyIdentity& key :
         {KeyIdentity::named(KeyKind::Shift), KeyIdentity::named(KeyKind::Delete), KeyIdentity::named(KeyKind::Space),
          KeyIdentity::named(KeyKind::Return), KeyIdentity::layer(KeyLayer::Digits)}) {
        SCOPED_TRACE(nameOf(key));
        const UIKBKeyView* view = keyView(key);
        ASSERT_TRUE(view);
        finger(UITouchPhaseBegan, centreOf(inWindow(view)));
        EXPECT_EQ(balloon(), nullptr);
        hold(kAccentedFormsDelay * 2);
        EXPECT_EQ(balloon(), nullptr);
        finger(UITouchPhaseCancelled, centreOf(inWindow(view)));
    }
}

// The press goes where the finger goes; off the keys (above the keyboard, or onto delete, which
// acts as a finger comes down) it types nothing.
TEST_F(KeyBalloon, ASlidingFingerTakesThePressAndItsBalloonAlong) {
    struct Case {
        const char* what;
        std::vector<const char*> path;  // captions of keys, or "" for above the keyboard, "del" for delete
        const char* typed;
    };
    const Case cases[] = {
        {"to the next key", {"q", "w"}, "w"},     {"across a row and back", {"a", "s", "d", "s"}, "s"},
        {"down a row", {"t", "g"}, "g"},          {"off the keyboard", {"q", ""}, ""},
        {"off and back on", {"q", "", "e"}, "e"}, {"onto delete", {"m", "del"}, ""},
    };
    const CGRect keyboard = inWindow(keyplane());
    const UIKBKeyView* del = keyView(KeyIdentity::named(KeyKind::Delete));
    ASSERT_TRUE(del);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        for (std::size_t i = 0; i < c.path.size(); ++i) {
            const std::string step = c.path[i];
            const CGPoint point = step.empty()    ? CGPointMake(CGRectGetMidX(keyboard), CGRectGetMinY(keyboard) - 90)
                                  : step == "del" ? centreOf(inWindow(del))
                                                  : centreOfKey(step);
            finger(i == 0 ? UITouchPhaseBegan : UITouchPhaseMoved, point);
            const bool onCharacter = !step.empty() && step != "del";
            ASSERT_EQ(balloon() != nullptr, onCharacter) << "at step " << i;
            if (onCharacter) {
                EXPECT_EQ(balloon()->captions(), std::vector<std::string>{step});
            }
            for (const Ref<UIKBKeyView>& key : keyplane()->keys())
                EXPECT_EQ(key->isHighlighted(), onCharacter && key->caption() == step) << key->caption();
        }
        finger(UITouchPhaseEnded, CGPointZero);
        EXPECT_EQ(typed(), c.typed);
        EXPECT_EQ(balloon(), nullptr);
    }
}

// The forms show once the letter has been held the delay and not before; sliding along them
// chooses one, lifting types it.
TEST_F(KeyBalloon, AHeldLetterShowsItsFormsAndTheFingerChoosesOne) {
    struct Case {
        const char* letter;
        bool shifted;
        std::vector<std::string> forms;
        std::size_t chosen;
    };
    const Case cases[] = {
        {"e", false, {"è", "é", "ê", "ë", "ē", "ė", "ę"}, 1},
        {"a", false, {"à", "á", "â", "ä", "æ", "ã", "å", "ā"}, 7},
        {"s", false, {"ß", "ś", "š"}, 0},
        {"S", true, {"Ś", "Š"}, 1},
        {"l", false, {"ł"}, 0},  // at the end of its row
        {"p", false, {}, 0},     // no forms: the preview stays
        {"O", true, {"Ô", "Ö", "Ò", "Ó", "Œ", "Ø", "Ō", "Õ"}, 5},
    };
    const CGRect keyboard = inWindow(keyplane());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        startAfresh();
        if (c.shifted) tapWithFinger(KeyIdentity::named(KeyKind::Shift));
        const CGPoint key = centreOfKey(c.letter);
        finger(UITouchPhaseBegan, key);
        hold(kAccentedFormsDelay - 0.05);
        ASSERT_TRUE(balloon());
        EXPECT_FALSE(balloon()->showsForms()) << "not before the delay";
        hold(0.1);
        ASSERT_TRUE(balloon());
        if (c.forms.empty()) {
            EXPECT_FALSE(balloon()->showsForms());
            finger(UITouchPhaseEnded, key);
            EXPECT_EQ(typed(), c.letter);
            continue;
        }
        ASSERT_TRUE(balloon()->showsForms());
        EXPECT_EQ(balloon()->captions(), c.forms);
        const CGRect row = inWindow(balloon()->topFrame());
        EXPECT_GE(CGRectGetMinX(row), CGRectGetMinX(keyboard));
        EXPECT_LE(CGRectGetMaxX(row), CGRectGetMaxX(keyboard));
        EXPECT_TRUE(balloon()->chosen()) << "the form over the resting finger is chosen";
        for (std::size_t i = 0; i < c.forms.size(); ++i) {
            finger(UITouchPhaseMoved, centreOf(inWindow(balloon()->captionFrame(i))));
            EXPECT_EQ(balloon()->chosen(), i);
        }
        const CGPoint chosen = centreOf(inWindow(balloon()->captionFrame(c.chosen)));
        finger(UITouchPhaseMoved, chosen);
        finger(UITouchPhaseEnded, chosen);
        EXPECT_EQ(typed(), c.forms[c.chosen]);
        EXPECT_EQ(balloon(), nullptr);
        EXPECT_EQ(keyplane()->shift(), ShiftState::Off) << "shift lasts for one letter";
    }
}

TEST_F(KeyBalloon, TheChosenFormIsDrawnHighlighted) {
    UIApplication* app = UIApplication::sharedApplication();
    startAfresh();
    finger(UITouchPhaseBegan, centreOfKey("u"));
    hold(kAccentedFormsDelay);
    ASSERT_TRUE(balloon() && balloon()->showsForms());
    finger(UITouchPhaseMoved, centreOf(inWindow(balloon()->captionFrame(2))));
    const auto screen = app->renderIfNeeded(true);
    ASSERT_TRUE(screen);
    // Near the corner of each form's place, clear of its caption.
    auto corner = [&](std::size_t i) {
        const CGRect cell = inWindow(balloon()->captionFrame(i));
        return pixelAt(*screen, CGPointMake(CGRectGetMinX(cell) + 5, CGRectGetMinY(cell) + 5));
    };
    const gfx::RGBA8 chosen = corner(2);
    EXPECT_GT(chosen.b, 200);
    EXPECT_LT(chosen.r, 60);
    EXPECT_TRUE(isWhite(corner(1)));
    EXPECT_TRUE(isWhite(corner(3)));
    finger(UITouchPhaseCancelled, CGPointZero);
    EXPECT_EQ(typed(), "") << "a cancelled finger types nothing";
}

// A finger that leaves the row types nothing, wherever it lifts; back on the row it chooses again.
TEST_F(KeyBalloon, LiftingOffTheRowTypesNothing) {
    startAfresh();
    const CGRect keyboard = inWindow(keyplane());
    const CGPoint key = centreOfKey("n");
    const CGPoint offs[] = {
        CGPointMake(key.x, CGRectGetMaxY(keyboard) - 1),   // down at the keyboard's foot
        CGPointMake(CGRectGetMinX(keyboard) + 2, key.y),   // to the side, along the row of keys
        CGPointMake(key.x, CGRectGetMinY(keyboard) - 60),  // high above the row
    };
    for (const CGPoint off : offs) {
        SCOPED_TRACE(::testing::Message() << off.x << "," << off.y);
        startAfresh();
        finger(UITouchPhaseBegan, key);
        hold(kAccentedFormsDelay);
        ASSERT_TRUE(balloon() && balloon()->showsForms());
        finger(UITouchPhaseMoved, off);
        EXPECT_FALSE(balloon()->chosen());
        finger(UITouchPhaseEnded, off);
        EXPECT_EQ(typed(), "");
    }
    startAfresh();
    finger(UITouchPhaseBegan, key);
    hold(kAccentedFormsDelay);
    finger(UITouchPhaseMoved, offs[0]);
    const CGPoint back = centreOf(inWindow(balloon()->captionFrame(1)));
    finger(UITouchPhaseMoved, back);
    finger(UITouchPhaseEnded, back);
    EXPECT_EQ(typed(), "ń");
}

// The forms cost one timer, set as the finger comes down; once they show, a resting or barely
// moving finger leaves nothing to run and nothing to draw.
TEST_F(KeyBalloon, AFingerRestingOnTheFormsCostsNothing) {
    UIApplication* app = UIApplication::sharedApplication();
    startAfresh();
    const CGPoint key = centreOfKey("c");
    finger(UITouchPhaseBegan, key);
    ASSERT_TRUE(app->secondsUntilNextTimer());
    EXPECT_NEAR(*app->secondsUntilNextTimer(), kAccentedFormsDelay, 1e-9) << "the one timer, for the forms";
    hold(kAccentedFormsDelay);
    ASSERT_TRUE(balloon() && balloon()->showsForms());
    EXPECT_FALSE(app->secondsUntilNextTimer()) << "no timer is left set";
    ASSERT_TRUE(app->renderIfNeeded());
    hold(10);
    EXPECT_FALSE(app->runPendingWork());
    const CGRect cell = inWindow(balloon()->captionFrame(*balloon()->chosen()));
    finger(UITouchPhaseMoved, CGPointMake(CGRectGetMidX(cell) + 1, CGRectGetMidY(cell) + 1));
    finger(UITouchPhaseMoved, CGPointMake(CGRectGetMidX(cell) - 1, CGRectGetMidY(cell)));
    EXPECT_FALSE(app->renderIfNeeded()) << "nothing changed, nothing is drawn";
    EXPECT_FALSE(app->secondsUntilNextTimer());
    finger(UITouchPhaseEnded, CGPointMake(CGRectGetMidX(cell), CGRectGetMidY(cell)));
    EXPECT_EQ(typed(), "ç");
}

}  // namespace
}  // namespace kt8::test
