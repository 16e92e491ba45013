// The device's screen as the composer draws it from the shell, without any app running: the
// device's status bar shows its own clock over the home screen, and the screen counts as changed
// when the view changes or the clock reaches its next minute, not before.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/device/ScreenComposer.h"
#include "platform/device/StatusBar.h"
#include "tests/device/screen_probe.h"

namespace kt8::device {
namespace {

constexpr double kScale = 2;

std::chrono::system_clock::time_point localTime(int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 5;
    local.tm_mday = 15;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

DeviceSetup phoneWithoutApps() {
    DeviceSetup setup;
    setup.root = "/nonexistent/device";
    setup.modelName = "phone";
    setup.portraitPoints = {320, 568};
    setup.scale = kScale;
    return setup;
}

TEST(ScreenComposer, TheStatusBarShowsTheDevicesClockCentredInWhite) {
    DeviceShell shell(phoneWithoutApps());
    ScreenComposer composer(shell, [] { return localTime(12, 34, 0); });
    const gfx::Bitmap* screen = composer.screen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(testing::hasWhiteInk(*screen, kScale, {130, 0, 60, kStatusBarHeight}));
    EXPECT_FALSE(testing::hasWhiteInk(*screen, kScale, {0, 0, 100, kStatusBarHeight}));
    EXPECT_FALSE(testing::hasWhiteInk(*screen, kScale, {220, 0, 100, kStatusBarHeight}));
    // The switcher is a screen of its own, without the bar.
    shell.showSwitcher();
    screen = composer.screen();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(testing::hasWhiteInk(*screen, kScale, {130, 0, 60, kStatusBarHeight}));
}

TEST(ScreenComposer, TheScreenChangesWithTheViewAndTheClocksMinuteOnly) {
    DeviceShell shell(phoneWithoutApps());
    auto now = localTime(9, 5, 10);
    ScreenComposer composer(shell, [&] { return now; });
    EXPECT_TRUE(composer.changed()) << "nothing drawn yet";
    ASSERT_TRUE(composer.screen());
    EXPECT_FALSE(composer.changed());
    now = localTime(9, 5, 59);
    EXPECT_FALSE(composer.changed()) << "the clock shows minutes; seconds change nothing";
    now = localTime(9, 6, 0);
    EXPECT_TRUE(composer.changed()) << "the clock's next minute";
    ASSERT_TRUE(composer.screen());
    EXPECT_FALSE(composer.changed());
    for (const auto show : {+[](DeviceShell& s) { s.showSwitcher(); }, +[](DeviceShell& s) { s.home(); },
                            +[](DeviceShell& s) { s.turn(3); }}) {
        show(shell);
        EXPECT_TRUE(composer.changed());
        ASSERT_TRUE(composer.screen());
        EXPECT_FALSE(composer.changed());
    }
}

}  // namespace
}  // namespace kt8::device
