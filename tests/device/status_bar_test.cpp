/*
 * Checks that the clock's text is local time in 24-hour form, padded to two digits.
 */
#include "platform/device/StatusBar.h"

#include <gtest/gtest.h>

#include <ctime>

namespace kt8::device {
namespace {

std::chrono::system_clock::time_point localTime(int hour, int minute) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 4;
    local.tm_mday = 17;
    local.tm_hour = hour;
    local.tm_min = minute;
    // The minute's last second: a clock that rounded to the nearest minute would show 07:06 for
    // 7:05.
    local.tm_sec = 59;
    // Lets mktime work out whether daylight saving applies.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(StatusBarClock, ShowsLocalHoursAndMinutesOnA24HourClock) {
    struct Case {
        int hour;
        int minute;
        const char* shown;
    };
    const Case cases[] = {{0, 0, "00:00"}, {7, 5, "07:05"}, {12, 30, "12:30"}, {23, 59, "23:59"}};
    for (const Case& c : cases) EXPECT_EQ(clockText(localTime(c.hour, c.minute)), c.shown);
}

}  // namespace
}  // namespace kt8::device
