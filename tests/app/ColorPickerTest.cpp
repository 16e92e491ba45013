// The colour picker's contract with the colour screen: what it reports, and what it answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/platform/ColorPickerControl.h"
#include "platform/runtime/methods.h"
#include "platform/graphics/bitmap.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

namespace {

// A target for the picker's value-changed event: it counts the calls and keeps the last sender,
// which the tests only compare by address.
class ChangeCounter : public NSObject {
    KT8_OBJC_CLASS(ChangeCounter)
public:
    void changed(id sender) {
        ++count;
        lastSender = sender;
    }
    int count = 0;
    id lastSender = nullptr;
};

}  // namespace

// Registers the class and its method with the runtime under "changed:", the selector the tests
// pass to `addTarget`.
KT8_OBJC_CLASS_IMPL(ChangeCounter, NSObject)
KT8_OBJC_METHOD(ChangeCounter, changed, "changed:")

namespace {

// Puts a picker that fills a window under test, with a counter listening to it. Tests find the
// picker's parts by accessibility label and work them with touches sent through the application,
// then read the colour and the count.
class ColorPicker : public ::testing::Test {
protected:
    void SetUp() override {
        window = adopt(UIWindow::alloc()->initWithFrame(CGRectMake(0, 0, 320, 548)));
        picker = adopt(ColorPickerControl::alloc()->initWithFrame(window->bounds()));
        window->addSubview(picker.get());
        window->makeKeyAndVisible();
        // Lays the parts out now, because `drag` works out its touch points from their frames.
        window->layoutIfNeeded();
        counter = adopt(ChangeCounter::alloc());
        // The counter is attached last, so `count` starts at 0 whatever the picker did while it
        // was built.
        picker->addTarget(counter.get(), sel_registerName("changed:"), UIControlEventValueChanged);
    }

    // Unlabelled children are passed over. A missing label is reported with ADD_FAILURE because
    // the ASSERT macros cannot be used in a function that returns a value.
    UIView* part(const char* label) const {
        for (const Ref<UIView>& child : picker->subviews())
            if (child->accessibilityLabel() && child->accessibilityLabel()->string() == label) return child.get();
        ADD_FAILURE() << "no part labelled " << label;
        return nullptr;
    }

    // A finger put down at a fraction of a part's frame, moved to another, and lifted.
    void drag(const char* label, CGPoint from, CGPoint to) {
        UIView* view = part(label);
        const CGRect f = view->frame();
        // Turns a fraction of the part into a point: for a part at 20, 100 of 200 by 40, the
        // fraction 0.25, 0.5 gives 70, 120. The frame is in the picker's coordinates, which match
        // the window's because the picker starts at its origin.
        auto at = [&](CGPoint p) {
            return CGPointMake(f.origin.x + p.x * f.size.width, f.origin.y + p.y * f.size.height);
        };
        UIApplication* app = UIApplication::sharedApplication();
        app->touch(0, UITouchPhaseBegan, at(from));
        app->touch(0, UITouchPhaseMoved, at(to));
        app->touch(0, UITouchPhaseEnded, at(to));
    }
    void tap(const char* label) { drag(label, CGPointMake(0.5, 0.5), CGPointMake(0.5, 0.5)); }

    // Copies the components out, so that whole colours compare as vectors. The length counts too:
    // a grey colour has two components, grey and alpha, and an RGB one has four.
    static std::vector<CGFloat> components(UIColor* color) {
        const CGFloat* c = CGColorGetComponents(color->CGColor());
        return std::vector<CGFloat>(c, c + CGColorGetNumberOfComponents(color->CGColor()));
    }

    Ref<UIWindow> window;
    Ref<ColorPickerControl> picker;
    Ref<ChangeCounter> counter;
};

// The components are compared exactly, with no tolerance, so a swatch must not give a rounded
// colour.
TEST_F(ColorPicker, SwatchesGiveTheSixPresetsExactly) {
    const std::pair<const char*, std::vector<CGFloat>> cases[] = {
        {"red", {1, 0, 0, 1}},  {"yellow", {1, 1, 0, 1}}, {"green", {0, 1, 0, 1}},
        {"cyan", {0, 1, 1, 1}}, {"blue", {0, 0, 1, 1}},   {"magenta", {1, 0, 1, 1}},
    };
    int events = 0;
    for (const auto& [name, rgba] : cases) {
        SCOPED_TRACE(name);
        tap(name);
        EXPECT_EQ(components(picker->color()), rgba);
        // One tap must report one change, although `drag` sends a touch down, a move and a lift.
        EXPECT_EQ(counter->count, ++events);
        EXPECT_EQ(counter->lastSender, picker.get());
    }
}

// Setting the same object twice counts as two changes, so the picker may not skip a colour equal
// to the current one. The colour is compared by address: the getter must return the very object
// that was set.
TEST_F(ColorPicker, EveryProgrammaticSetIsReported) {
    UIColor* orange = UIColor::colorWithRed(1, 0.5f, 0, 1);
    picker->setColor(orange);
    picker->setColor(orange);
    EXPECT_EQ(counter->count, 2);
    EXPECT_EQ(picker->color(), orange);
    picker->setOldColor(UIColor::blackColor());
    EXPECT_EQ(counter->count, 2) << "the old colour is not a change";
}

// A change reported while nobody listens is lost, not kept for a target added later.
TEST_F(ColorPicker, ChangesBeforeATargetIsAddedReachNoOne) {
    Ref<ColorPickerControl> fresh = adopt(ColorPickerControl::alloc()->initWithFrame(window->bounds()));
    fresh->setColor(UIColor::colorWithRed(0, 0, 1, 1));
    fresh->setOldColor(UIColor::colorWithRed(0, 0, 1, 1));
    Ref<ChangeCounter> late = adopt(ChangeCounter::alloc());
    fresh->addTarget(late.get(), sel_registerName("changed:"), UIControlEventValueChanged);
    EXPECT_EQ(late->count, 0);
}

// White has two components and blue four, so the sizes and the address show that the patch returns
// the original object and not an RGB copy. The three events are the first set, the tap on blue and
// the tap on the patch; setting the old colour adds none.
TEST_F(ColorPicker, ThePatchBringsBackTheOldColourAsItWasGiven) {
    UIColor* white = UIColor::whiteColor();
    picker->setColor(white);
    picker->setOldColor(white);
    tap("blue");
    ASSERT_EQ(components(picker->color()).size(), 4u);
    tap("old colour");
    EXPECT_EQ(picker->color(), white);
    EXPECT_EQ(CGColorGetNumberOfComponents(picker->color()->CGColor()), 2u);
    EXPECT_EQ(counter->count, 3);
}

TEST_F(ColorPicker, WheelAndSlidersGiveFourComponents) {
    picker->setColor(UIColor::whiteColor());
    // The centre has no saturation and the right rim has all of it, so white at full brightness
    // becomes pure red.
    drag("hue and saturation", CGPointMake(0.5, 0.5), CGPointMake(1.0, 0.5));  // to the rim, at hue 0
    std::vector<CGFloat> rgba = components(picker->color());
    ASSERT_EQ(rgba.size(), 4u);
    EXPECT_NEAR(rgba[0], 1, 1e-3);
    EXPECT_NEAR(rgba[1], 0, 0.02);
    EXPECT_NEAR(rgba[2], 0, 0.02);

    // The middle gives one half whatever the thumb's size, because the thumb shortens the track
    // equally at both ends.
    drag("alpha", CGPointMake(0.01, 0.5), CGPointMake(0.5, 0.5));
    rgba = components(picker->color());
    ASSERT_EQ(rgba.size(), 4u);
    EXPECT_NEAR(rgba[3], 0.5, 0.01);

    // At hue 0 and full saturation the red component equals the brightness, so it is read below.
    // On a slider 300 wide with a thumb of radius 6, for example, a quarter gives (75 - 6) / 288,
    // about 0.24.
    drag("brightness", CGPointMake(0.01, 0.5), CGPointMake(0.25, 0.5));
    rgba = components(picker->color());
    ASSERT_EQ(rgba.size(), 4u);
    // The track runs between the thumb's centres at either end: a quarter of the slider is a little
    // less than a quarter of the track.
    EXPECT_NEAR(rgba[0], 0.24, 0.01);
    EXPECT_NEAR(rgba[3], 0.5, 0.01) << "brightness leaves alpha alone";
}

// Both sliders start at their right end. Wherever a thumb is, all of it lies inside its slider,
// where a finger takes it: moving it changes no pixel beside the slider, in the band of rows it
// spans (elsewhere the wheel and the patch show the new colour).
TEST_F(ColorPicker, ASliderThumbLiesWhollyInsideTheSliderAtItsEnds) {
    UIApplication* app = UIApplication::sharedApplication();
    const CGFloat scale = UIScreen::mainScreen()->scale();
    for (const char* label : {"brightness", "alpha"}) {
        // The ends are approached but not touched, since a rectangle does not contain points on
        // its right edge and a touch at exactly 1 would miss the slider.
        for (const CGFloat end : {0.001, 0.999}) {
            // Resets colour and sliders each round, so that the two pictures differ only by what
            // this slider's move changes.
            picker->setColor(UIColor::colorWithRed(1, 1, 1, 1));
            drag(label, CGPointMake(end, 0.5), CGPointMake(end, 0.5));
            const auto atEnd = app->renderIfNeeded(true);
            drag(label, CGPointMake(0.5, 0.5), CGPointMake(0.5, 0.5));
            const auto inMiddle = app->renderIfNeeded(true);
            ASSERT_TRUE(atEnd && inMiddle);
            const CGRect f = part(label)->frame();
            // The frame is in points and the picture in pixels: at scale 2, a slider from 400 to
            // 420 covers rows 800 to 839.
            const int top = int(f.origin.y * scale), bottom = int((f.origin.y + f.size.height) * scale);
            for (int y = std::max(top, 0); y < std::min(bottom, atEnd->height()); ++y)
                for (int x = 0; x < atEnd->width(); ++x) {
                    // A pixel that differs belongs to the thumb in one of its two places, or to a
                    // track that changed with it.
                    if (atEnd->pixel(x, y) == inMiddle->pixel(x, y)) continue;
                    // Tests the pixel's centre, turned back into points: at scale 2, column 101
                    // lies at 50.75.
                    EXPECT_TRUE(CGRectContainsPoint(f, CGPointMake((x + 0.5) / scale, (y + 0.5) / scale)))
                        << label << " at " << end << ": the thumb shows at (" << x << ", " << y << ")";
                }
        }
    }
}

// The picker begins as tall as the window, 548, so with both sizes flexible it takes the whole
// loss of 88 and ends at 460.
TEST_F(ColorPicker, FollowsTheSizeOfItsParent) {
    picker->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    window->setFrame(CGRectMake(0, 0, 320, 460));
    window->layoutIfNeeded();
    EXPECT_EQ(picker->frame(), CGRectMake(0, 0, 320, 460));
    for (const Ref<UIView>& child : picker->subviews()) {
        const CGRect f = child->frame();
        // Child frames are in the picker's coordinates, so 460 is its bottom edge; parts left
        // where the taller layout put them could reach past it.
        EXPECT_LE(f.origin.y + f.size.height, 460) << child->accessibilityLabel()->string();
    }
}

bool contains(CGRect outer, CGRect inner) {
    return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
           CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

bool overlap(CGRect a, CGRect b) {
    return a.origin.x < CGRectGetMaxX(b) && b.origin.x < CGRectGetMaxX(a) && a.origin.y < CGRectGetMaxY(b) &&
           b.origin.y < CGRectGetMaxY(a);
}

// Upright and turned, phone and pad: every part lies inside the picker clear of the others, and
// the wheel keeps at least half the picker's shorter side, also in a frame much wider than tall.
TEST_F(ColorPicker, EveryPartHasRoomAndTheWheelIsNeverASliver) {
    for (const CGSize size : {CGSizeMake(320, 455), CGSizeMake(568, 219), CGSizeMake(320, 460), CGSizeMake(768, 911),
                              CGSizeMake(1024, 655)}) {
        SCOPED_TRACE(testing::Message() << size.width << " by " << size.height);
        picker->setFrame(CGRectMake(0, 0, size.width, size.height));
        window->layoutIfNeeded();
        const CGRect wheel = part("hue and saturation")->frame();
        EXPECT_EQ(wheel.size.width, wheel.size.height);
        EXPECT_GE(wheel.size.width, std::min(size.width, size.height) / 2);
        const auto& parts = picker->subviews();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const CGRect f = parts[i]->frame();
            const std::string label = parts[i]->accessibilityLabel()->string();
            EXPECT_TRUE(contains(picker->bounds(), f)) << label;
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(overlap(f, parts[j]->frame()))
                    << label << " and " << parts[j]->accessibilityLabel()->string();
        }
    }
}

}  // namespace
