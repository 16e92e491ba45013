// Editing Notes' text on a whole device the way a person's fingers do: a finger held on delete,
// on a letter for its balloon and on another for its accented forms, and the caret placed with a
// tap before typing.
#include <gtest/gtest.h>

#include "tests/e2e/DeviceRun.h"
#include "tests/e2e/PngPixels.h"
#include "tests/support/ViewDump.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

namespace fs = std::filesystem;

constexpr double kPhoneScale = 2;

class NotesEditing : public ::testing::Test {
protected:
    NotesEditing() : screens_(device_.root() / "screens") { fs::create_directory(screens_); }

    void play(const std::string& script) {
        std::string output;
        ASSERT_EQ(runOnDevice(device_, script, screens_, &output), 0) << output;
    }
    std::optional<Json> dumped(const std::string& name) const { return readDump(screens_ / name); }

    TestDevice device_;
    fs::path screens_;
};

// Delete held down deletes once as it comes down and again while the script idles; the device's
// screenshot in between shows the key still pressed, unlike the one after it is released.
TEST_F(NotesEditing, DeleteHeldDownRepeatsAndShowsPressedInAScreenshot) {
    ASSERT_NO_FATAL_FAILURE(
        play("home\n"
             "open \"Notes\"\n"
             "tap \"note text\"\n"
             "type \"hello\"\n"
             "press \"delete\"\n"
             "screenshot held.png\n"
             "dump held.json\n"
             "idle 1\n"
             "release\n"
             "screenshot released.png\n"
             "dump released.json\n"));
    const auto held = dumped("held.json");
    const auto released = dumped("released.json");
    ASSERT_TRUE(held && released);
    const Json* key = findTitled(*held, "delete");
    const Json* note = findTitled(*released, "note text");
    ASSERT_TRUE(key && note);
    const std::string text = (*note)["text"].string();
    EXPECT_LT(text.size(), 4u) << "more than the one delete of the press: " << text;
    EXPECT_EQ(std::string("hello").substr(0, text.size()), text);

    const auto heldShot = PngPixels::read(screens_ / "held.png");
    const auto releasedShot = PngPixels::read(screens_ / "released.png");
    ASSERT_TRUE(heldShot && releasedShot);
    const std::vector<double> frame = (*key)["frame"].numbers();
    ASSERT_EQ(frame.size(), 4u);
    // Two points below the cap's top, clear of its caption and its rounded corners.
    const int x = int((frame[0] + frame[2] / 2) * kPhoneScale), y = int((frame[1] + 2) * kPhoneScale);
    EXPECT_GT(colourDistance(heldShot->at(x, y), releasedShot->at(x, y)), 40) << "the held key is drawn pressed";
}

std::vector<double> frameOf(const Json& screen, const std::string& className) {
    const Json* view = findClass(screen, className);
    return view ? (*view)["frame"].numbers() : std::vector<double>{};
}

// Pixels of the area, in screen points, that differ between the two screenshots by more than a
// shade.
int differingPixels(const PngPixels& one, const PngPixels& other, double x, double y, double width, double height) {
    int differing = 0;
    for (int py = int(y * kPhoneScale); py < int((y + height) * kPhoneScale); ++py)
        for (int px = int(x * kPhoneScale); px < int((x + width) * kPhoneScale); ++px)
            differing += colourDistance(one.at(px, py), other.at(px, py)) > 8;
    return differing;
}

// A finger held on "g" shows its balloon above the key in the device's screenshot, and nowhere
// else; held on "e" for a second, the row of its accented forms rises over the note, and lifting
// the finger where it rests types the form over it, the first.
TEST_F(NotesEditing, AHeldKeyShowsItsBalloonAndAHeldLetterItsFormsInScreenshots) {
    ASSERT_NO_FATAL_FAILURE(
        play("home\n"
             "open \"Notes\"\n"
             "tap \"note text\"\n"
             "type \"Keys\"\n"
             "screenshot base.png\n"
             "dump base.json\n"
             "press \"g\"\n"
             "screenshot g.png\n"
             "dump g.json\n"
             "release\n"
             "press \"e\"\n"
             "idle 1\n"
             "screenshot forms.png\n"
             "dump forms.json\n"
             "release\n"
             "expect-text \"note text\" \"Keysg\xC3\xA8\"\n"));
    const auto base = dumped("base.json"), g = dumped("g.json"), forms = dumped("forms.json");
    ASSERT_TRUE(base && g && forms);
    const Json* gKey = findTitled(*base, "g");
    const Json* pKey = findTitled(*base, "p");
    ASSERT_TRUE(gKey && pKey);
    const std::vector<double> key = (*gKey)["frame"].numbers(), far = (*pKey)["frame"].numbers();
    const std::vector<double> keyboard = frameOf(*base, "UIKBKeyplaneView");
    ASSERT_EQ(keyboard.size(), 4u);
    EXPECT_TRUE(frameOf(*base, "KeyBalloonView").empty()) << "no balloon before a finger is down";

    const std::vector<double> balloon = frameOf(*g, "KeyBalloonView");
    ASSERT_EQ(balloon.size(), 4u) << "no balloon while the finger holds g";
    EXPECT_LT(balloon[1], key[1] - key[3] / 2) << "the balloon rises above the key";
    EXPECT_LE(balloon[0], key[0]);
    EXPECT_GE(balloon[0] + balloon[2], key[0] + key[2]);
    const auto baseShot = PngPixels::read(screens_ / "base.png"), gShot = PngPixels::read(screens_ / "g.png");
    const auto formsShot = PngPixels::read(screens_ / "forms.png");
    ASSERT_TRUE(baseShot && gShot && formsShot);
    // The balloon's top, a key's height above the key, is drawn; "p", far off, is as it was.
    EXPECT_GT(differingPixels(*baseShot, *gShot, key[0], key[1] - key[3], key[2], key[3] * 0.8), 200);
    EXPECT_EQ(differingPixels(*baseShot, *gShot, far[0], far[1], far[2], far[3]), 0);

    const std::vector<double> row = frameOf(*forms, "KeyBalloonView");
    ASSERT_EQ(row.size(), 4u) << "no forms while the finger holds e";
    EXPECT_LT(row[1], keyboard[1]) << "the forms of a top-row letter rise over the note";
    EXPECT_GT(row[2], 4 * key[2]) << "e has seven forms side by side";
    EXPECT_GT(differingPixels(*baseShot, *formsShot, row[0], row[1], row[2], keyboard[1] - row[1]), 1000);
}

// A tap right of the note's first line puts the caret at that line's end, and one at the left edge
// of the second at its start: typing goes in at each. The taps need no font's measures, only the
// text view's frame, from a dump of Notes as it opens.
TEST_F(NotesEditing, TypingGoesInWhereATapPutTheCaret) {
    ASSERT_NO_FATAL_FAILURE(play("home\nopen \"Notes\"\ndump opened.json\n"));
    const auto opened = dumped("opened.json");
    ASSERT_TRUE(opened);
    const Json* note = findTitled(*opened, "note text");
    ASSERT_TRUE(note);
    const std::vector<double> frame = (*note)["frame"].numbers();
    ASSERT_EQ(frame.size(), 4u);
    // Inside the text's margin of 8 points, the middle of the first line and of the second.
    const auto point = [](double x, double y) { return std::to_string(x) + "," + std::to_string(y); };
    const std::string endOfFirst = point(frame[0] + frame[2] - 12, frame[1] + 8 + 10);
    const std::string startOfSecond = point(frame[0] + 2, frame[1] + 8 + 30);
    ASSERT_NO_FATAL_FAILURE(
        play("home\n"
             "open \"Notes\"\n"
             "tap \"note text\"\n"
             "type \"first line\\nsecond\"\n"
             "tap " +
             endOfFirst +
             "\n"
             "type \" here\"\n"
             "tap " +
             startOfSecond +
             "\n"
             "type \"a \"\n"
             "expect-text \"note text\" \"first line here\\na second\"\n"));
}

}  // namespace
}  // namespace kt8::test
