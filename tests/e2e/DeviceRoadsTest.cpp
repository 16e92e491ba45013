// Both roads played on a whole device: a colour or a picture chosen in the settings app, then
// Notes started in a process of its own, its note tapped and typed in, and the keyboard judged on
// the device's screenshot, between its keys, where the backdrop shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "tests/e2e/DeviceRun.h"
#include "tests/e2e/KeyboardArea.h"
#include "tests/e2e/PngPixels.h"
#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"
#include "tests/support/ViewDump.h"

namespace kt8::test {
namespace {

namespace fs = std::filesystem;

constexpr double kPhoneScale = 2;
// The phone's keyboard: 216 points high upright, 162 on its side, at the bottom of the screen.
constexpr PointRect kPortraitKeyboard{0, 352, 320, 216};
constexpr PointRect kLandscapeKeyboard{0, 158, 568, 162};
// The colour view is opaque and drawn as it is: only rounding may differ.
constexpr double kColourSlack = 2;
// The picture covers the keyboard in its proportions, scaled by the platform's drawing and here by
// blending the four nearest pixels: on the smooth sample scene the two agree to well within a level
// on average (the thin lines on the water differ most), while a plain keyboard is some forty levels
// away.
constexpr double kPictureSlack = 2;
constexpr double kFarFromPicture = 30;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The colour the settings app saved, as the device pixels of an opaque view of it.
std::optional<Rgba> savedColour(const TestDevice& device) {
    const std::string settings = device.readFile(kSettingsPath);
    double components[4] = {};
    const char* keys[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        std::smatch match;
        const std::regex entry(std::string("<key>") + keys[i] + "</key>\\s*<real>([^<]+)</real>");
        if (!std::regex_search(settings, match, entry)) return std::nullopt;
        components[i] = std::stod(match[1].str());
    }
    return Rgba{std::round(components[0] * 255), std::round(components[1] * 255), std::round(components[2] * 255),
                std::round(components[3] * 255)};
}

// A screenshot and a dump of the same moment, and the keyboard they show.
struct Screen {
    PngPixels shot;
    Json tree;
    KeyboardArea keyboard;
    std::vector<DevicePixel> betweenKeys;
};

void expectFrame(const PointRect& frame, const PointRect& expected) {
    EXPECT_EQ(std::vector<double>({frame.x, frame.y, frame.width, frame.height}),
              std::vector<double>({expected.x, expected.y, expected.width, expected.height}));
}

double meanDifference(const Screen& screen, const std::function<Rgba(const DevicePixel&)>& expected) {
    double sum = 0;
    for (const DevicePixel& p : screen.betweenKeys) sum += meanColourDifference(screen.shot.at(p.x, p.y), expected(p));
    return screen.betweenKeys.empty() ? 0 : sum / double(screen.betweenKeys.size());
}

// Pixels between the keys that differ from `expected` by more than the slack, with the first of
// them for the message.
std::string pixelsAwayFrom(const Screen& screen, const std::function<Rgba(const DevicePixel&)>& expected,
                           double slack) {
    std::size_t away = 0;
    std::ostringstream first;
    for (const DevicePixel& p : screen.betweenKeys) {
        const Rgba seen = screen.shot.at(p.x, p.y), wanted = expected(p);
        if (colourDistance(seen, wanted) <= slack) continue;
        if (away++ == 0)
            first << " first at (" << p.x << ", " << p.y << "): " << seen.r << "," << seen.g << "," << seen.b << " for "
                  << wanted.r << "," << wanted.g << "," << wanted.b;
    }
    if (away == 0) return "";
    return std::to_string(away) + " of " + std::to_string(screen.betweenKeys.size()) + " pixels;" + first.str();
}

// The saved picture covering the keyboard's frame in its proportions, at a device pixel of the
// screen.
std::function<Rgba(const DevicePixel&)> pictureOver(const PngPixels& picture, const PointRect& keyboard) {
    const int left = int(keyboard.x * kPhoneScale), top = int(keyboard.y * kPhoneScale);
    const int width = int(keyboard.width * kPhoneScale), height = int(keyboard.height * kPhoneScale);
    return [&picture, left, top, width, height](const DevicePixel& p) {
        return picture.filledTo(width, height, p.x - left, p.y - top);
    };
}

struct Ellipse {
    double centreX = 0, centreY = 0, across = 0, down = 0;  // the half axes
};

// The upright ellipse through the edge of a dark shape on a light ground, as much of it as shows
// between the keys: the midpoints of neighbouring dark and light pixels, fitted by least squares
// to A x² + B y² + C x + D y = 1.
std::optional<Ellipse> darkShapeBetweenKeys(const Screen& screen) {
    std::set<std::pair<int, int>> shown;
    for (const DevicePixel& p : screen.betweenKeys) shown.insert({p.x, p.y});
    const auto dark = [&](int x, int y) {
        const Rgba c = screen.shot.at(x, y);
        return (c.r + c.g + c.b) / 3 < 128;
    };
    double normal[4][5] = {};
    std::size_t edges = 0;
    for (const DevicePixel& p : screen.betweenKeys) {
        if (!dark(p.x, p.y)) continue;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            if (!shown.contains({p.x + dx, p.y + dy}) || dark(p.x + dx, p.y + dy)) continue;
            const double x = p.x + 0.5 + dx / 2.0, y = p.y + 0.5 + dy / 2.0;
            const double row[4] = {x * x, y * y, x, y};
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) normal[i][j] += row[i] * row[j];
                normal[i][4] += row[i];
            }
            ++edges;
        }
    }
    if (edges < 20) return std::nullopt;
    for (int i = 0; i < 4; ++i) {  // Gauss-Jordan on the normal equations
        int pivot = i;
        for (int k = i + 1; k < 4; ++k)
            if (std::abs(normal[k][i]) > std::abs(normal[pivot][i])) pivot = k;
        std::swap(normal[i], normal[pivot]);
        if (std::abs(normal[i][i]) < 1e-12) return std::nullopt;
        for (int k = 0; k < 4; ++k) {
            if (k == i) continue;
            const double factor = normal[k][i] / normal[i][i];
            for (int j = i; j < 5; ++j) normal[k][j] -= factor * normal[i][j];
        }
    }
    const double a = normal[0][4] / normal[0][0], b = normal[1][4] / normal[1][1];
    const double c = normal[2][4] / normal[2][2], d = normal[3][4] / normal[3][3];
    // A (x - cx)² + B (y - cy)² = S: an ellipse when S / A and S / B are both above zero.
    const double s = 1 + c * c / (4 * a) + d * d / (4 * b);
    if (!(s / a > 0 && s / b > 0)) return std::nullopt;
    return Ellipse{-c / (2 * a), -d / (2 * b), std::sqrt(s / a), std::sqrt(s / b)};
}

std::function<Rgba(const DevicePixel&)> plainly(Rgba colour) {
    return [colour](const DevicePixel&) { return colour; };
}

class DeviceRoad : public ::testing::Test {
protected:
    explicit DeviceRoad(int dataModel = 64) : device_(dataModel), screens_(device_.root() / "screens") {
        fs::create_directory(screens_);
    }

    void play(const std::string& script) {
        std::string output;
        ASSERT_EQ(runOnDevice(device_, script, screens_, &output), 0) << output;
    }

    // The screenshot NAME.png and the dump NAME.json, which must show a keyboard.
    void look(const std::string& name, Screen& screen) {
        auto shot = PngPixels::read(screens_ / (name + ".png"));
        ASSERT_TRUE(shot) << name << ".png is not a PNG";
        auto tree = parseJson(readText(screens_ / (name + ".json")));
        ASSERT_TRUE(tree) << name << ".json is not JSON";
        auto keyboard = keyboardIn(*tree);
        ASSERT_TRUE(keyboard) << name << " shows no keyboard";
        screen = {std::move(*shot), std::move(*tree), std::move(*keyboard), {}};
        screen.betweenKeys = pixelsBetweenKeys(screen.keyboard, kPhoneScale);
        // Gaps between the keys and along the keyboard's edges: a good share of its area.
        const PointRect& frame = screen.keyboard.keyboard;
        const double keyboardPixels = frame.width * frame.height * kPhoneScale * kPhoneScale;
        ASSERT_GT(double(screen.betweenKeys.size()), keyboardPixels / 10)
            << name << ": the keys leave too little between them";
    }

    TestDevice device_;
    fs::path screens_;
};

// On a device of either data model: Notes and the hook library are built in both.
class DeviceRoadOfEitherDataModel : public DeviceRoad, public ::testing::WithParamInterface<int> {
protected:
    DeviceRoadOfEitherDataModel() : DeviceRoad(GetParam()) {}
};

std::string dataModelName(const ::testing::TestParamInfo<int>& model) { return "arch" + std::to_string(model.param); }

// Every key cap of a keyboard: dark when the keyboard is not the light one, light when it is.
// Sampled two points below the cap's top, clear of its caption and its rounded corners.
void expectCaps(const Screen& screen, bool dark) {
    for (const PointRect& key : screen.keyboard.keys) {
        const Rgba cap = screen.shot.at(int((key.x + key.width / 2) * kPhoneScale), int((key.y + 2) * kPhoneScale));
        const double brightest = std::max({cap.r, cap.g, cap.b});
        if (dark)
            EXPECT_LT(brightest, 128) << "the cap at " << key.x << "," << key.y;
        else
            EXPECT_GT(brightest, 160) << "the cap at " << key.x << "," << key.y;
    }
}

using ColourRoad = DeviceRoadOfEitherDataModel;

TEST_P(ColourRoad, ASavedColourTurnedOnShowsBetweenTheKeysOfNotes) {
    const std::string script =
        "tap \"blue\"\n"
        "slide \"brightness\" 0.6\n"
        "tap \"Save\"\n"
        "expect-alert \"Save Success\"\n"
        "tap \"OK\"\n"
        "tap \"TurnOn\"\n"
        "expect-title \"TurnOff\"\n"
        "home\n"
        "open \"Notes\"\n"
        "tap \"note text\"\n"
        "type \"hello\"\n"
        "expect-text \"note text\" \"hello\"\n"
        "screenshot colour.png\n"
        "dump colour.json\n";
    ASSERT_NO_FATAL_FAILURE(play(script));
    const auto colour = savedColour(device_);
    ASSERT_TRUE(colour) << device_.readFile(kSettingsPath);
    EXPECT_EQ(colour->r, 0);
    EXPECT_EQ(colour->g, 0);
    EXPECT_NEAR(colour->b, 0.6 * 255, 0.02 * 255) << "the brightness slider at six tenths";
    EXPECT_EQ(colour->a, 255);

    Screen screen;
    ASSERT_NO_FATAL_FAILURE(look("colour", screen));
    EXPECT_EQ(screen.shot.width(), 640);
    EXPECT_EQ(screen.shot.height(), 1136);
    expectFrame(screen.keyboard.keyboard, kPortraitKeyboard);
    EXPECT_EQ(screen.keyboard.keys.size(), 31u) << "the letter keys, shift, delete, 123, space and return";
    EXPECT_EQ(pixelsAwayFrom(screen, plainly(*colour), kColourSlack), "");
    expectCaps(screen, true);

    const Json* note = findTitled(screen.tree, "note text");
    ASSERT_TRUE(note);
    EXPECT_EQ((*note)["text"].string(), "hello");
}

INSTANTIATE_TEST_SUITE_P(BothDataModels, ColourRoad, ::testing::Values(64, 32), dataModelName);

using PictureRoad = DeviceRoad;

TEST_F(PictureRoad, AFramedPhotoTurnedOnShowsBetweenTheKeysUprightAndOnItsSide) {
    // The crop view is (0, 130, 320, 270) under the translucent bar; its centre is (160, 265).
    const std::string script =
        "tap \"Use Image\"\n"
        "tap \"ChoosePicture\"\n"
        "pick \"IMG_0002.JPG\"\n"
        "wait\n"
        "pinch 1.4 at 160,265\n"
        "rotate 0.2 at 160,265\n"
        "tap \"Save\"\n"
        "expect-alert \"Save Success\"\n"
        "tap \"OK\"\n"
        "home\n"
        "open \"Notes\"\n"
        "tap \"note text\"\n"
        "screenshot plain.png\n"
        "dump plain.json\n"
        "open \"Keytint8Settings\"\n"
        "tap \"TurnOn\"\n"
        "expect-title \"TurnOff\"\n"
        "quit \"Notes\"\n"
        "open \"Notes\"\n"
        "tap \"note text\"\n"
        "screenshot picture.png\n"
        "dump picture.json\n"
        "turn landscape\n"
        "screenshot landscape.png\n"
        "dump landscape.json\n";
    ASSERT_NO_FATAL_FAILURE(play(script));
    const auto picture = PngPixels::read(device_.hostPath(kPicturePath));
    ASSERT_TRUE(picture);

    Screen plain, upright, onItsSide;
    ASSERT_NO_FATAL_FAILURE(look("plain", plain));
    ASSERT_NO_FATAL_FAILURE(look("picture", upright));
    ASSERT_NO_FATAL_FAILURE(look("landscape", onItsSide));

    expectFrame(upright.keyboard.keyboard, kPortraitKeyboard);
    // Colour mode is off, so the keyboard stays the light one.
    expectCaps(upright, false);
    const double uprightDifference = meanDifference(upright, pictureOver(*picture, upright.keyboard.keyboard));
    EXPECT_LE(uprightDifference, kPictureSlack);
    const double plainDifference = meanDifference(plain, pictureOver(*picture, plain.keyboard.keyboard));
    EXPECT_GE(plainDifference, kFarFromPicture) << "the keyboard built before image mode was on";

    EXPECT_EQ(onItsSide.shot.width(), 1136);
    EXPECT_EQ(onItsSide.shot.height(), 640);
    expectFrame(onItsSide.keyboard.keyboard, kLandscapeKeyboard);
    EXPECT_LE(meanDifference(onItsSide, pictureOver(*picture, onItsSide.keyboard.keyboard)), kPictureSlack);
}

// A circle framed in the picture is a circle on the keyboard, upright and turned, and lies at its
// centre: the picture keeps its proportions whatever the keyboard's shape.
TEST_F(PictureRoad, ACircleInTheSavedPictureStaysACircleUprightAndOnItsSide) {
    ASSERT_NO_FATAL_FAILURE(
        play("tap \"Use Image\"\n"
             "tap \"ChoosePicture\"\n"
             "pick \"IMG_0002.JPG\"\n"
             "wait\n"
             "tap \"Save\"\n"
             "expect-alert \"Save Success\"\n"
             "tap \"OK\"\n"
             "tap \"TurnOn\"\n"
             "expect-title \"TurnOff\"\n"));
    // Framed as the crop view frames it, 320 by 270 points at twice the pixels, with a disc in its
    // middle small enough to stay whole on the keyboard turned.
    std::string output;
    ASSERT_EQ(runProgram({"/usr/bin/python3", "-c",
                          "import sys\n"
                          "from PIL import Image, ImageDraw\n"
                          "picture = Image.new('RGB', (640, 540), 'white')\n"
                          "ImageDraw.Draw(picture).ellipse((248, 198, 392, 342), fill='black')\n"
                          "picture.save(sys.argv[1])\n",
                          device_.hostPath(kPicturePath).string()},
                         &output),
              0)
        << output;
    ASSERT_NO_FATAL_FAILURE(
        play("home\n"
             "open \"Notes\"\n"
             "tap \"note text\"\n"
             "screenshot upright.png\n"
             "dump upright.json\n"
             "turn landscape\n"
             "screenshot turned.png\n"
             "dump turned.json\n"));
    for (const char* name : {"upright", "turned"}) {
        Screen screen;
        ASSERT_NO_FATAL_FAILURE(look(name, screen));
        const auto circle = darkShapeBetweenKeys(screen);
        ASSERT_TRUE(circle) << name << ": no disc between the keys";
        EXPECT_NEAR(circle->across / circle->down, 1, 0.02) << name << ": " << circle->across << " by " << circle->down;
        const PointRect& frame = screen.keyboard.keyboard;
        EXPECT_NEAR(circle->centreX, (frame.x + frame.width / 2) * kPhoneScale, 2) << name;
        EXPECT_NEAR(circle->centreY, (frame.y + frame.height / 2) * kPhoneScale, 2) << name;
    }
}

using ChangeWhileRunning = DeviceRoadOfEitherDataModel;

TEST_P(ChangeWhileRunning, ASettingSavedWhileNotesRunsShowsOnlyOnceNotesIsStartedAgain) {
    const std::string script =
        "home\n"
        "open \"Notes\"\n"
        "tap \"note text\"\n"
        "type \"abc\"\n"
        "screenshot before.png\n"
        "dump before.json\n"
        "home\n"
        "open \"Keytint8Settings\"\n"
        "tap \"red\"\n"
        "tap \"Save\"\n"
        "expect-alert \"Save Success\"\n"
        "tap \"OK\"\n"
        "tap \"TurnOn\"\n"
        "expect-title \"TurnOff\"\n"
        "open \"Notes\"\n"
        // The same process: the note still holds what was typed.
        "expect-text \"note text\" \"abc\"\n"
        "screenshot back.png\n"
        "dump back.json\n"
        "quit \"Notes\"\n"
        "open \"Notes\"\n"
        // A new process, and the note it kept.
        "expect-text \"note text\" \"abc\"\n"
        "tap \"note text\"\n"
        "screenshot again.png\n"
        "dump again.json\n";
    ASSERT_NO_FATAL_FAILURE(play(script));
    const auto red = savedColour(device_);
    ASSERT_TRUE(red);
    EXPECT_EQ(std::vector<double>({red->r, red->g, red->b, red->a}), std::vector<double>({255, 0, 0, 255}));

    Screen before, back, again;
    ASSERT_NO_FATAL_FAILURE(look("before", before));
    ASSERT_NO_FATAL_FAILURE(look("back", back));
    ASSERT_NO_FATAL_FAILURE(look("again", again));
    const Rgba plainColour = before.shot.at(before.betweenKeys.front().x, before.betweenKeys.front().y);
    EXPECT_GT(colourDistance(plainColour, *red), 100);
    EXPECT_EQ(pixelsAwayFrom(before, plainly(plainColour), kColourSlack), "")
        << "a plain keyboard is of one colour between its keys";
    expectCaps(before, false);

    EXPECT_EQ(pixelsAwayFrom(
                  back, [&](const DevicePixel& p) { return before.shot.at(p.x, p.y); }, kColourSlack),
              "")
        << "brought back, Notes shows the keyboard it built before";
    expectCaps(back, false);

    EXPECT_EQ(pixelsAwayFrom(again, plainly(*red), kColourSlack), "");
    expectCaps(again, true);
}

INSTANTIATE_TEST_SUITE_P(BothDataModels, ChangeWhileRunning, ::testing::Values(64, 32), dataModelName);

using AccentedTyping = DeviceRoadOfEitherDataModel;

// Notes in its own process types accented letters as a finger does, holding each one's letter
// until its forms show; what the note holds afterwards is exactly the text, with no balloon left.
TEST_P(AccentedTyping, AScriptTypesAccentedLettersIntoNotes) {
    const std::string script =
        "home\n"
        "open \"Notes\"\n"
        "tap \"note text\"\n"
        "type \"caf\xC3\xA9 cr\xC3\xA8me\"\n"
        "expect-text \"note text\" \"caf\xC3\xA9 cr\xC3\xA8me\"\n"
        "screenshot accented.png\n"
        "dump accented.json\n";
    ASSERT_NO_FATAL_FAILURE(play(script));
    Screen screen;
    ASSERT_NO_FATAL_FAILURE(look("accented", screen));
    expectCaps(screen, false);
}

INSTANTIATE_TEST_SUITE_P(BothDataModels, AccentedTyping, ::testing::Values(64, 32), dataModelName);

}  // namespace
}  // namespace kt8::test
