#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/system/ScriptPlayer.h"
#include "platform/graphics/png_codec.h"
#include "tests/frontends/TestScreen.h"
#include "tests/support/Json.h"
#include "tests/support/ManualClock.h"

namespace {

namespace fs = std::filesystem;
using kt8::test::TestScreen;

class ScriptPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = kt8::test::buildTestScreen();
        folder = fs::temp_directory_path() / ("kt8-player-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        UIApplication::sharedApplication()->setKeyWindow(nullptr);
        fs::remove_all(folder);
    }
    // Plays a script that must parse; answers the player's failure message, empty when it passed.
    std::string play(const std::string& source) {
        kt8::ScriptPlayer player(*UIApplication::sharedApplication(), folder);
        return playOn(player, source);
    }
    // The same, on a player that lives on: the device plays a script a line at a time on one.
    static std::string playOn(kt8::ScriptPlayer& player, const std::string& source) {
        const kt8::script::Parsed parsed = kt8::script::parse(source);
        EXPECT_FALSE(parsed.failure) << parsed.failure->message();
        auto failure = player.play(parsed.commands);
        return failure ? failure->message() : "";
    }

    TestScreen screen;
    fs::path folder;
};

void expectNear(CGPoint p, CGFloat x, CGFloat y) {
    EXPECT_NEAR(p.x, x, 1e-3) << "x of (" << p.x << "," << p.y << ")";
    EXPECT_NEAR(p.y, y, 1e-3) << "y of (" << p.x << "," << p.y << ")";
}

TEST_F(ScriptPlayerTest, TapsTheTopmostVisibleElementWithThatTitle) {
    EXPECT_EQ(play("tap \"Tap me\"\ntap \"Twin\"\ntap \"Nested\"\ntap \"Second\""), "");
    EXPECT_EQ(screen.tapMe->taps, 1);
    EXPECT_EQ(screen.twinAbove->taps, 1);
    EXPECT_EQ(screen.twinBelow->taps, 0);
    EXPECT_EQ(screen.nested->taps, 1);
    EXPECT_EQ(screen.second->taps, 1);
    // Touches are recorded in the element's own coordinates: "Nested" is 100 by 40, so a tap
    // without a position lands at its centre, 50,20.
    expectNear(screen.nested->lastTouch, 50, 20);
}

TEST_F(ScriptPlayerTest, ElementsThatCannotBeSeenCannotBeTapped) {
    // "tap me" differs from the visible "Tap me" by its case alone: titles must match exactly.
    for (const char* title : {"Ghost", "Shy", "Offscreen", "Nobody", "tap me"}) {
        const std::string line = std::string("tap \"") + title + "\"";
        // The leading wait passes, so the failure must carry line number 2 and quote that line,
        // not the script's first.
        EXPECT_EQ(play("wait\n" + line), "line 2 `" + line + "`: no visible element titled \"" + title + "\"");
    }
}

TEST_F(ScriptPlayerTest, TapsAtAFractionOfAnElementOrAScreenPoint) {
    EXPECT_EQ(play("tap \"Level\" at 0.25,0.5\ntap 30,50"), "");
    // "Level" is 280 wide and 30 high, so 0.25,0.5 is 70,15 inside it. The screen point 30,50
    // falls at 10,10 in "Tap me", whose corner is at 20,40.
    expectNear(screen.level->lastTouch, 70, 15);
    EXPECT_EQ(screen.tapMe->taps, 1);
    expectNear(screen.tapMe->lastTouch, 10, 10);
    // The screen is 320 points wide and its right edge is exclusive: x = 320 is already outside.
    EXPECT_EQ(play("tap 320,10"), "line 1 `tap 320,10`: the point is outside the screen");
    EXPECT_EQ(play("drag -1,10 20,20"), "line 1 `drag -1,10 20,20`: the drag starts outside the screen");
}

TEST_F(ScriptPlayerTest, WhileAnAlertIsShownOnlyItsElementsAreReachable) {
    EXPECT_EQ(play("expect-alert \"Saved\""), "line 1 `expect-alert \"Saved\"`: no alert is shown");
    EXPECT_EQ(play("tap \"Alert me\"\nexpect-alert \"Saved\"\nexpect-title \"Tap me\"\ntap \"Tap me\""),
              "line 4 `tap \"Tap me\"`: no visible element titled \"Tap me\"");
    EXPECT_EQ(play("expect-alert \"Other\""),
              "line 1 `expect-alert \"Other\"`: the alert shown is titled \"Saved\", not \"Other\"");
    EXPECT_EQ(play("tap \"OK\"\ntap \"Tap me\""), "");
    // One tap, not two: the tap refused while the alert was up never arrived at the button.
    EXPECT_EQ(screen.tapMe->taps, 1);
    EXPECT_EQ(play("expect-alert \"Saved\""), "line 1 `expect-alert \"Saved\"`: no alert is shown");
}

TEST_F(ScriptPlayerTest, ExpectsTitlesLabelsAndTexts) {
    EXPECT_EQ(play("expect-title \"Hello\"\nexpect-title \"Nested\"\nexpect-title \"Second\""), "");
    EXPECT_EQ(play("expect-title \"Shy\""), "line 1 `expect-title \"Shy\"`: nothing titled \"Shy\" is visible");
}

TEST_F(ScriptPlayerTest, SlidesFromTheLeftEndToAFractionOfTheWidth) {
    for (double fraction : {0.0, 0.5, 0.75, 1.0}) {
        std::ostringstream line;
        // The stream writes 0.0 and 1.0 as "0" and "1", so whole numbers are tried as fractions
        // too. At 0.75 the finger ends at 280 * 0.75 = 210.
        line << "slide \"Level\" " << fraction;
        EXPECT_EQ(play(line.str()), "");
        expectNear(screen.level->lastTouch, static_cast<CGFloat>(280 * fraction), 15);
    }
    EXPECT_EQ(play("slide \"Nope\" 0.5"), "line 1 `slide \"Nope\" 0.5`: no visible control titled \"Nope\"");
    // Only a slider slides: a button is not pressed by a slide meant for a slider.
    EXPECT_EQ(play("slide \"Tap me\" 0.5"), "line 1 `slide \"Tap me\" 0.5`: \"Tap me\" is not a slider");
    EXPECT_EQ(screen.tapMe->taps, 0);
}

TEST_F(ScriptPlayerTest, DragsOneFingerInSteps) {
    EXPECT_EQ(play("drag 160,300 100,250 4"), "");
    const auto& samples = screen.page->samples;
    // Four steps make six samples: one touch down, four moves and one lift. The second move,
    // samples[2], is halfway: 160 - 30 = 130 and 300 - 25 = 275. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(samples.size(), 6u);
    EXPECT_EQ(samples.front().phase, UITouchPhaseBegan);
    expectNear(samples.front().point, 160, 300);
    expectNear(samples[2].point, 130, 275);
    EXPECT_EQ(samples[4].phase, UITouchPhaseMoved) << "the finger moves to its last point before it lifts";
    expectNear(samples[4].point, 100, 250);
    EXPECT_EQ(samples.back().phase, UITouchPhaseEnded);
    expectNear(samples.back().point, 100, 250);
}

TEST_F(ScriptPlayerTest, AFingerPressedStaysDownAcrossLinesUntilReleased) {
    kt8::ScriptPlayer player(*UIApplication::sharedApplication(), folder);
    EXPECT_EQ(playOn(player, "press 160,300"), "");
    EXPECT_EQ(playOn(player, "move 100,250\nmove 90,240"), "");
    const auto& samples = screen.page->samples;
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].phase, UITouchPhaseBegan);
    expectNear(samples[0].point, 160, 300);
    EXPECT_EQ(samples[2].phase, UITouchPhaseMoved);
    expectNear(samples[2].point, 90, 240);
    EXPECT_EQ(playOn(player, "release"), "");
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_EQ(samples[3].phase, UITouchPhaseEnded);
    expectNear(samples[3].point, 90, 240);

    // A control pressed by title is not tapped until the finger lifts, and a tap may come beside it.
    EXPECT_EQ(playOn(player, "press \"Tap me\"\ntap \"Second\""), "");
    EXPECT_EQ(screen.tapMe->taps, 0);
    EXPECT_EQ(screen.second->taps, 1);
    EXPECT_EQ(playOn(player, "release"), "");
    EXPECT_EQ(screen.tapMe->taps, 1);
}

struct Refusal {
    const char* script;
    const char* failure;
};

TEST_F(ScriptPlayerTest, RefusesToMoveOrLiftAFingerThatIsNotDownOrToPressTwo) {
    const Refusal cases[] = {
        {"move 10,10", "line 1 `move 10,10`: no finger is down to move; press puts one down"},
        {"release", "line 1 `release`: no finger is down to release"},
        {"press 1,1\nrelease\nrelease", "line 3 `release`: no finger is down to release"},
        {"press 1,1\npress 2,2", "line 2 `press 2,2`: a finger is already down; release it first"},
        {"press 320,10", "line 1 `press 320,10`: the point is outside the screen"},
        {"press 1,1\nmove 1,600", "line 2 `move 1,600`: the point is outside the screen"},
        {"press \"Shy\"", "line 1 `press \"Shy\"`: no visible element titled \"Shy\""},
    };
    for (const Refusal& c : cases) {
        kt8::ScriptPlayer player(*UIApplication::sharedApplication(), folder);
        EXPECT_EQ(playOn(player, c.script), c.failure);
        (void)playOn(player, "release");  // whatever the case left down, for the next
    }
}

// Settling sleeps for what is due soon, but not while a finger is held: a held delete key must
// not repeat for a second at every line. What the held finger set going runs as time passes.
TEST_F(ScriptPlayerTest, WhileAFingerIsHeldTimersRunOnlyAsTimePasses) {
    UIApplication& app = *UIApplication::sharedApplication();
    const auto clock = std::make_shared<kt8::test::ManualClock>();
    app.setClock(clock);
    kt8::ScriptPlayer player(app, folder);
    int fired = 0;
    EXPECT_EQ(playOn(player, "press 160,300"), "");
    app.performAfter(0.5, [&] { ++fired; });
    EXPECT_EQ(playOn(player, "wait\nmove 150,300"), "");
    EXPECT_EQ(fired, 0);
    clock->advance(0.5);
    EXPECT_EQ(playOn(player, "wait"), "");
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(playOn(player, "release"), "");
    app.performAfter(0.5, [&] { ++fired; });
    EXPECT_EQ(playOn(player, "wait"), "");
    EXPECT_EQ(fired, 2) << "with no finger held, settling waits for what is due soon";
    app.setClock(nullptr);
}

// A two-finger gesture with the points where each finger goes down and lifts, in the order the
// fingers are recorded.
struct TwoFingerCase {
    const char* line;
    CGPoint firstStart, secondStart, firstEnd, secondEnd;
};

TEST_F(ScriptPlayerTest, PinchesAndRotatesWithTwoFingers) {
    // Without "at" the gesture is centred on the screen, 160,284. A pinch starts with the fingers
    // 30 points either side of the centre, and its factor scales that distance: 2 gives 60, 0.5
    // gives 15. A rotation holds them 40 points either side, and a positive angle turns clockwise
    // on the screen: after a quarter turn the left finger is at the top, 160,260. Half a turn
    // swaps the two.
    const TwoFingerCase cases[] = {
        {"pinch 2", {130, 284}, {190, 284}, {100, 284}, {220, 284}},
        {"pinch 0.5 at 100,200", {70, 200}, {130, 200}, {85, 200}, {115, 200}},
        {"rotate 1.5707963267948966 at 160,300", {120, 300}, {200, 300}, {160, 260}, {160, 340}},
        {"rotate -3.141592653589793", {120, 284}, {200, 284}, {200, 284}, {120, 284}},
    };
    for (const TwoFingerCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The cases share one page, so the samples of the gesture before must go, or they would
        // mix with this one's.
        screen.page->samples.clear();
        EXPECT_EQ(play(c.line), "");
        const auto starts = screen.page->firstPoints();
        const auto ends = screen.page->lastPoints();
        ASSERT_EQ(starts.size(), 2u);
        ASSERT_EQ(ends.size(), 2u);
        expectNear(starts[0], c.firstStart.x, c.firstStart.y);
        expectNear(starts[1], c.secondStart.x, c.secondStart.y);
        expectNear(ends[0], c.firstEnd.x, c.firstEnd.y);
        expectNear(ends[1], c.secondEnd.x, c.secondEnd.y);
    }
}

TEST_F(ScriptPlayerTest, PicksAPhotoByItsFileName) {
    // The photo is found by its title among the visible elements, so a plain button with that
    // title is pressed just as a photo would be.
    EXPECT_EQ(play("pick \"Tap me\""), "");
    EXPECT_EQ(screen.tapMe->taps, 1);
    EXPECT_EQ(play("pick \"IMG_0001.JPG\""),
              "line 1 `pick \"IMG_0001.JPG\"`: no photo \"IMG_0001.JPG\" in an open photo picker");
}

TEST_F(ScriptPlayerTest, ScrollsWhatIsUnderAPointAndReachesWhatItHeldOutOfSight) {
    // Out of sight, "Deep" has its centre over the tab "Second": it must not be tapped through it.
    EXPECT_EQ(play("tap \"Deep\""), "line 1 `tap \"Deep\"`: no visible element titled \"Deep\"");
    EXPECT_EQ(play("scroll 100 at 275,280"), "");
    EXPECT_EQ(screen.scroller->contentOffset(), CGPointMake(0, 100));
    // The finger moves up by 330 - 250 = 80 points, which adds to the offset the scroll before
    // left: 100 + 80 = 180.
    EXPECT_EQ(play("drag 275,330 275,250 4"), "");
    EXPECT_EQ(screen.scroller->contentOffset(), CGPointMake(0, 180));
    // The offset stops at the end of the content, 260, however far the scroll asks to go; there
    // "Deep" comes into sight and takes the tap itself.
    EXPECT_EQ(play("scroll 10000 at 275,280\ntap \"Deep\""), "");
    EXPECT_EQ(screen.scroller->contentOffset(), CGPointMake(0, 260));
    EXPECT_EQ(screen.deep->taps, 1);
    EXPECT_EQ(screen.second->taps, 0);
    EXPECT_EQ(play("scroll 50"), "line 1 `scroll 50`: nothing scrolls there");
    EXPECT_EQ(play("scroll 50 at 400,10"), "line 1 `scroll 50 at 400,10`: the point is outside the screen");
}

TEST_F(ScriptPlayerTest, NeedsAWindow) {
    UIApplication::sharedApplication()->setKeyWindow(nullptr);
    EXPECT_EQ(play("wait"), "line 1 `wait`: the app shows no window");
}

TEST_F(ScriptPlayerTest, RefusesTheDevicesCommandsWithOrWithoutAWindow) {
    EXPECT_EQ(play("home"), "line 1 `home`: only the device plays this");
    UIApplication::sharedApplication()->setKeyWindow(nullptr);
    // The refusal comes before the check for a window, otherwise this would answer that the app
    // shows no window.
    EXPECT_EQ(play("turn landscape"), "line 1 `turn landscape`: only the device plays this");
}

TEST_F(ScriptPlayerTest, ScreenshotIsAPNGOfTheScreenAtDevicePixels) {
    EXPECT_EQ(play("screenshot before.png\ntap \"Second\"\nscreenshot \"after.png\""), "");
    auto before = kt8::gfx::decodePNGFile(folder / "before.png");
    auto after = kt8::gfx::decodePNGFile(folder / "after.png");
    ASSERT_TRUE(before && after);
    // 320 by 568 points at two pixels each. The pixels read below are doubled points as well:
    // 85,62 is read at 170,124.
    EXPECT_EQ(before->width(), 640);
    EXPECT_EQ(before->height(), 1136);
    EXPECT_EQ(before->pixel(170, 124), (kt8::gfx::RGBA8{40, 120, 40, 255}));   // "Tap me", at 85,62 points
    EXPECT_EQ(before->pixel(20, 900), (kt8::gfx::RGBA8{200, 220, 255, 255}));  // the first tab's page
    EXPECT_EQ(after->pixel(20, 900), (kt8::gfx::RGBA8{255, 200, 120, 255}));   // the second tab's page
    const std::string failure = play("screenshot missing/folder.png");
    // Searching backwards from position 0 can match only at the start, so this checks a prefix;
    // the reason after the last colon is left open.
    EXPECT_EQ(failure.rfind("line 1 `screenshot missing/folder.png`: cannot write " +
                                (folder / "missing/folder.png").string() + ": ",
                            0),
              0u)
        << failure;
}

// Searches depth first, a view before its children, and answers the first match or null. As
// children are listed bottom first, the lower of two siblings with the same title wins. The
// pointer leads into the tree passed in, which must outlive it.
const kt8::test::Json* nodeTitled(const kt8::test::Json& node, const std::string& title) {
    if (!node["title"].isNull() && node["title"].string() == title) return &node;
    for (const auto& child : node["children"].array())
        if (const auto* found = nodeTitled(child, title)) return found;
    return nullptr;
}

TEST_F(ScriptPlayerTest, DumpGivesTheTreeInScreenPoints) {
    ASSERT_EQ(play("dump tree.json"), "");
    std::ifstream in(folder / "tree.json");
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto tree = kt8::test::parseJson(text);
    ASSERT_TRUE(tree);
    const auto& root = *tree;
    EXPECT_EQ(root["class"].string(), "UIWindow");
    EXPECT_EQ(root["frame"].numbers(), (std::vector<double>{0, 0, 320, 568}));
    EXPECT_TRUE(root["title"].isNull());
    EXPECT_EQ(root["backgroundColor"].numbers(), (std::vector<double>{1, 1, 1, 1}));
    // The key is left out for a view that is not a control, rather than written as false.
    EXPECT_FALSE(root.has("enabled"));
    EXPECT_FALSE(root["hidden"].boolean());
    ASSERT_EQ(root["children"].array().size(), 14u);
    EXPECT_EQ(root["children"][0]["class"].string(), "TouchRecorder");  // bottom first
    EXPECT_EQ(root["children"][13]["title"].string(), "Second");

    const auto* nested = nodeTitled(root, "Nested");
    ASSERT_TRUE(nested);
    EXPECT_EQ((*nested)["class"].string(), "TestControl");
    // "Nested" reports its place on the screen, while touches on it are recorded from its own
    // corner.
    EXPECT_EQ((*nested)["frame"].numbers(), (std::vector<double>{180, 370, 100, 40}));
    EXPECT_TRUE((*nested)["enabled"].boolean());
    const auto* ghost = nodeTitled(root, "Ghost");
    ASSERT_TRUE(ghost);
    // A hidden view is still in the dump, marked as such, though a tap cannot find it.
    EXPECT_TRUE((*ghost)["hidden"].boolean());
    const auto* caption = nodeTitled(root, "Hello");
    ASSERT_TRUE(caption);
    EXPECT_EQ((*caption)["class"].string(), "Caption");
    EXPECT_TRUE((*caption)["backgroundColor"].isNull());
}

}  // namespace
