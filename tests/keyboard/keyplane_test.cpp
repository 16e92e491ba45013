// The plane of keys: it answers its keys by what they are, and shift changes the caps it holds
// in place while a layer key brings the layer's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/bitmap.h"
#include "platform/uikit/UIScreen.h"
#include "tests/keyboard/KeyboardFixture.h"

namespace kt8::test {
namespace {

using Keyplane = KeyboardTest;

// Whether any pixel of the view's area differs between the two screens.
bool drawnDifferently(const gfx::Bitmap& before, const gfx::Bitmap& after, const UIView* view) {
    const CGFloat scale = UIScreen::mainScreen()->scale();
    const CGRect frame = view->convertRect(view->bounds(), nullptr);
    for (int y = int(frame.origin.y * scale); y < int(CGRectGetMaxY(frame) * scale); ++y)
        for (int x = int(frame.origin.x * scale); x < int(CGRectGetMaxX(frame) * scale); ++x) {
            const gfx::RGBA8 a = before.pixel(x, y), b = after.pixel(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return true;
        }
    return false;
}

// A finger down and up at a point of the plane, given in the plane's own coordinates.
void tapAt(const UIKBKeyplaneView* plane, CGPoint point) {
    const CGPoint at = plane->convertPoint(point, nullptr);
    UIApplication* app = UIApplication::sharedApplication();
    app->touch(0, UITouchPhaseBegan, at);
    app->runPendingWork();
    app->touch(0, UITouchPhaseEnded, at);
    app->runPendingWork();
}

TEST_F(Keyplane, EveryPointOfTheKeyboardPressesTheKeyNearestIt) {
    // Within a sentence, so that letters are small.
    text()->setText("x"_ns);
    ASSERT_EQ(keyplane()->shift(), ShiftState::Off);
    const CGRect bounds = keyplane()->bounds();
    const auto cap = [this](const char* letter) { return keyView(KeyIdentity::character(letter))->frame(); };
    const CGRect q = cap("q"), w = cap("w"), e = cap("e"), s = cap("s"), a = cap("a"), l = cap("l"), p = cap("p");
    ASSERT_GT(e.origin.x, CGRectGetMaxX(w));
    ASSERT_GT(s.origin.y, CGRectGetMaxY(w));
    const CGFloat gapAcross = e.origin.x - CGRectGetMaxX(w), gapDown = s.origin.y - CGRectGetMaxY(w);
    struct Case {
        const char* where;
        CGPoint point;
        const char* types;
    };
    const Case cases[] = {
        {"left of a, at the edge", CGPointMake(0.5, CGRectGetMidY(a)), "a"},
        {"right of l, at the edge", CGPointMake(bounds.size.width - 0.5, CGRectGetMidY(l)), "l"},
        {"beyond p", CGPointMake(bounds.size.width - 0.5, CGRectGetMidY(p)), "p"},
        {"above q, on the strip over the top row", CGPointMake(CGRectGetMidX(q), 0.5), "q"},
        {"between w and e, nearer w", CGPointMake(CGRectGetMaxX(w) + gapAcross / 4, CGRectGetMidY(w)), "w"},
        {"between w and e, nearer e", CGPointMake(CGRectGetMaxX(w) + gapAcross * 3 / 4, CGRectGetMidY(w)), "e"},
        {"between the rows, nearer s", CGPointMake(CGRectGetMidX(s), CGRectGetMaxY(w) + gapDown * 3 / 4), "s"},
        {"below the space bar, at the bottom edge", CGPointMake(bounds.size.width / 2, bounds.size.height - 0.5), " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        text()->setText("x"_ns);
        tapAt(keyplane(), c.point);
        EXPECT_EQ(typed(), std::string("x") + c.types);
    }
}

// The pad's own keys, on a plane of the pad's style in the test's window: its "hide keyboard"
// key resigns the text view, and the keyboard goes down.
TEST_F(Keyplane, ThePadsHideKeyboardKeyTakesTheKeyboardDown) {
    const Ref<UIKBKeyplaneView> pad =
        adopt(UIKBKeyplaneView::alloc()->initWithFrame(CGRectMake(0, 300, 320, 120), true, KeyboardStyle::Pad));
    window()->addSubview(pad.get());
    for (const KeyIdentity& layer : {KeyIdentity::layer(KeyLayer::Digits), KeyIdentity::layer(KeyLayer::Symbols),
                                     KeyIdentity::layer(KeyLayer::Letters)}) {
        EXPECT_TRUE(pad->keyView(KeyIdentity::named(KeyKind::Dismiss))) << "on every layer";
        const UIKBKeyView* next = pad->keyView(layer);
        ASSERT_TRUE(next);
        tapAt(pad.get(), CGPointMake(CGRectGetMidX(next->frame()), CGRectGetMidY(next->frame())));
        EXPECT_EQ(pad->layer(), layer.target);
    }
    EXPECT_EQ(keyplane()->keyView(KeyIdentity::named(KeyKind::Dismiss)), nullptr) << "the phone has none";

    const UIKBKeyView* hide = pad->keyView(KeyIdentity::named(KeyKind::Dismiss));
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->caption(), "hide keyboard");
    tapAt(pad.get(), CGPointMake(CGRectGetMidX(hide->frame()), CGRectGetMidY(hide->frame())));
    EXPECT_FALSE(text()->isFirstResponder());
    settle();
    EXPECT_FALSE(KeyboardPresenter::shared().isRaised());
    EXPECT_FALSE(KeyboardPresenter::shared().isShown());
    pad->removeFromSuperview();
}

TEST_F(Keyplane, EveryShownKeyIsFoundByWhatItIs) {
    for (const KeyIdentity& layer : {KeyIdentity::layer(KeyLayer::Digits), KeyIdentity::layer(KeyLayer::Symbols),
                                     KeyIdentity::layer(KeyLayer::Letters)}) {
        for (const Ref<UIKBKeyView>& key : keyplane()->keys()) {
            SCOPED_TRACE(key->caption());
            EXPECT_EQ(keyplane()->keyView(key->identity()), key.get());
        }
        tapWithFinger(layer);
    }
    EXPECT_EQ(keyplane()->keyView(KeyIdentity::character("1")), nullptr) << "a key of a layer not shown";
    EXPECT_EQ(keyplane()->keyView(KeyIdentity::layer(KeyLayer::Letters)), nullptr) << "no way to where it is";
}

TEST_F(Keyplane, ACapitalKeepsTheKeyViewsAndChangesTheirCaps) {
    // The empty text starts a sentence, so shift came up on; a tap turns it off.
    tapWithFinger(KeyIdentity::named(KeyKind::Shift));
    ASSERT_EQ(keyplane()->shift(), ShiftState::Off);
    // Held, so that a view let go of is not mistaken for a new one made at its address.
    const std::vector<Ref<UIKBKeyView>> before = keyplane()->keys();
    UIKBKeyView* q = keyView(KeyIdentity::character("q"));
    UIKBKeyView* shift = keyView(KeyIdentity::named(KeyKind::Shift));
    ASSERT_TRUE(q && shift);
    UIApplication* app = UIApplication::sharedApplication();
    const auto lower = app->renderIfNeeded(true);
    ASSERT_TRUE(lower);

    tapWithFinger(KeyIdentity::named(KeyKind::Shift));
    ASSERT_EQ(keyplane()->shift(), ShiftState::Once);
    EXPECT_EQ(keyplane()->keys(), before) << "the same key views, in the same order";
    EXPECT_EQ(keyplane()->keyView(KeyIdentity::character("Q")), q);
    EXPECT_EQ(keyplane()->keyView(KeyIdentity::character("q")), nullptr) << "a key is what it types now";
    EXPECT_EQ(q->caption(), "Q");
    EXPECT_EQ(q->accessibilityLabel()->string(), "Q");
    const auto upper = app->renderIfNeeded();
    ASSERT_TRUE(upper) << "the changed caps are drawn";
    EXPECT_TRUE(drawnDifferently(*lower, *upper, q)) << "Q is drawn in place of q";
    EXPECT_TRUE(drawnDifferently(*lower, *upper, shift)) << "shift is drawn on";

    // Locked on, and off again after a capital: still the same views.
    tapWithFinger(KeyIdentity::named(KeyKind::Shift));
    ASSERT_EQ(keyplane()->shift(), ShiftState::Locked);
    tapWithFinger(KeyIdentity::character("Q"));
    tapWithFinger(KeyIdentity::named(KeyKind::Shift));
    tapWithFinger(KeyIdentity::named(KeyKind::Shift));
    tapWithFinger(KeyIdentity::character("W"));
    EXPECT_EQ(typed(), "QW");
    EXPECT_EQ(keyplane()->shift(), ShiftState::Off);
    EXPECT_EQ(keyplane()->keys(), before);
    EXPECT_EQ(q->caption(), "q");
    EXPECT_FALSE(drawnDifferently(*lower, *app->renderIfNeeded(true), q)) << "back to the small q";
}

TEST_F(Keyplane, ALayerKeyBringsThatLayersKeys) {
    const std::vector<Ref<UIKBKeyView>> letters = keyplane()->keys();
    tapWithFinger(KeyIdentity::layer(KeyLayer::Digits));
    EXPECT_EQ(keyplane()->layer(), KeyLayer::Digits);
    for (const Ref<UIKBKeyView>& key : keyplane()->keys()) {
        EXPECT_EQ(std::count(letters.begin(), letters.end(), key), 0) << key->caption();
        EXPECT_EQ(key->superview(), keyplane());
    }
    for (const Ref<UIKBKeyView>& key : letters) EXPECT_EQ(key->superview(), nullptr) << key->caption();
}

}  // namespace
}  // namespace kt8::test
