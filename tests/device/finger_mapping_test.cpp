// How the window's pointer and keys become the device's input, without a display.
#include "platform/device/FingerMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/device/HostKeys.h"

namespace kt8::device {
namespace {

// Compares within a tiny tolerance, since the turned positions come from floating point
// trigonometry.
void expectNear(gfx::Point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(FingerMapping, TheSecondFingerMirrorsTheFirstAboutTheScreensCentre) {
    // Each coordinate is taken from the screen's size: 320 - 100 = 220 and 568 - 50 = 518. The
    // centre maps to itself.
    expectNear(mirroredFinger({100, 50}, {320, 568}), 220, 518);
    expectNear(mirroredFinger({160, 284}, {320, 568}), 160, 284);
    expectNear(mirroredFinger({0, 0}, {568, 320}), 568, 320);
}

TEST(FingerMapping, TrackpadFingersSpreadTurnAndNeverMeet) {
    // The fingers start level, 30 points to either side of the given centre.
    TrackpadFingers pad({100, 200});
    auto [a, b] = pad.fingers();
    expectNear(a, 70, 200);
    expectNear(b, 130, 200);

    // The second argument changes the distance and the third turns the pair: 60 + 40 = 100 apart
    // after a quarter turn puts them 50 above and 50 below the new centre.
    pad.update({110, 200}, 40, std::numbers::pi / 2);
    std::tie(a, b) = pad.fingers();
    expectNear(a, 110, 150);
    expectNear(b, 110, 250);

    // Would make the distance negative, so it stops at the minimum of 8.
    pad.update({110, 200}, -1000, 0);
    std::tie(a, b) = pad.fingers();
    EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 8, 1e-9) << "pinched shut, they stay a fingertip apart";
}

TEST(FingerMapping, AStepDownTheWheelShowsWhatLiesFurtherDownUnlessFlipped) {
    // One step is 40 points, and fractions scale with it, so half a step gives 20. The vertical
    // sign is reversed unless flipped is set, while the horizontal one is kept here.
    expectNear(wheelScroll(0, -1, false), 0, 40);
    expectNear(wheelScroll(0, -1, true), 0, -40);
    expectNear(wheelScroll(0.5, 0, false), 20, 0);
}

struct KeyCase {
    SDL_Keycode key;
    Uint16 modifiers;
    HostKeyAction action;
};

TEST(HostKeys, EachShortcutDoesItsOneThing) {
    const KeyCase cases[] = {
        {SDLK_h, KMOD_LCTRL | KMOD_LSHIFT, HostKeyAction::Home},
        {SDLK_h, KMOD_RCTRL | KMOD_RSHIFT, HostKeyAction::Home},
        {SDLK_h, KMOD_LCTRL, HostKeyAction::None},
        {SDLK_h, KMOD_NONE, HostKeyAction::None},
        {SDLK_a, KMOD_LCTRL | KMOD_LSHIFT, HostKeyAction::Switcher},
        {SDLK_LEFT, KMOD_LCTRL, HostKeyAction::Turn},
        {SDLK_RIGHT, KMOD_RCTRL, HostKeyAction::Turn},
        {SDLK_LEFT, KMOD_NONE, HostKeyAction::CaretLeft},
        {SDLK_RIGHT, KMOD_LSHIFT, HostKeyAction::CaretRight},
        {SDLK_UP, KMOD_NONE, HostKeyAction::CaretUp},
        {SDLK_DOWN, KMOD_NONE, HostKeyAction::CaretDown},
        {SDLK_UP, KMOD_LCTRL, HostKeyAction::None},
        {SDLK_DOWN, KMOD_RCTRL, HostKeyAction::None},
        {SDLK_BACKSPACE, KMOD_NONE, HostKeyAction::Delete},
        {SDLK_BACKSPACE, KMOD_LSHIFT, HostKeyAction::Delete},
        {SDLK_BACKSPACE, KMOD_LCTRL, HostKeyAction::None},
        {SDLK_RETURN, KMOD_NONE, HostKeyAction::Return},
        {SDLK_RETURN, KMOD_LCTRL, HostKeyAction::None},
        {SDLK_x, KMOD_NONE, HostKeyAction::None},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(hostKeyAction(c.key, c.modifiers), c.action) << "key " << c.key << " with " << c.modifiers;
}

}  // namespace
}  // namespace kt8::device
