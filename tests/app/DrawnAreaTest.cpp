// What the settings app draws, step by step along both roads: only what changed, to the same
// pixels as drawing the whole screen.
#include "platform/system/Script.h"
#include "platform/system/ScriptPlayer.h"
#include "tests/app/AppFixture.h"
#include "tests/support/FrameCheck.h"

namespace kt8::test {
namespace {

using DrawnArea = SettingsApp;

TEST_F(DrawnArea, EveryStepOfBothRoadsDrawsWhatDrawingTheWholeScreenWould) {
    launch();
    FrameCheck frames;
    frames.check("launch");
    ScriptPlayer player(*UIApplication::sharedApplication(), root_);
    for (const char* line :
         {"tap \"blue\"", "slide \"brightness\" 0.6", "drag 160,150 200,190", "tap \"Save\"", "tap \"OK\"",
          "tap \"TurnOn\"", "tap \"Use Image\"", "tap \"ChoosePicture\"", "pick \"IMG_0002.JPG\"", "wait",
          "pinch 1.4 at 160,265", "rotate 0.2 at 160,265", "drag 100,200 140,230", "tap \"Save\"", "tap \"OK\"",
          "tap \"TurnOn\"", "tap \"Use Color\""}) {
        const script::Parsed parsed = script::parse(line);
        ASSERT_FALSE(parsed.failure) << line;
        const auto failure = player.play(parsed.commands);
        ASSERT_FALSE(failure) << failure->message();
        frames.check(line);
    }
}

}  // namespace
}  // namespace kt8::test
