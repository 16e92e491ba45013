/*
 * Converts between UTC date text and seconds counted from the start of 2001. Both ways pass
 * through whole day numbers: parsing checks the text, finds its day and adds the time; formatting
 * clamps the moment, splits it into day and second of day, and turns the day back into a date. The
 * limits of the writable range come from the same day arithmetic. Every day has 86400 seconds, so
 * leap seconds have no place.
 */
#include "platform/foundation/plist/calendar.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace plist::detail {
namespace {

constexpr std::int64_t secondsPerDay = 86400;

// Days since 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are shifted first to round down: -1 gives
    // -400 / 400 = -1.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before it: 31 for April, 61 for
    // May.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days; 719468 moves day 0 from 1 March of year 0 to 1970-01-01.
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    std::int64_t year, month, day;
};

constexpr Civil civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: (146096 - 100 + 4 - 1) / 365 is 399, where without it the result would be 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Undoes the month formula: day 30 gives 152 / 153 = 0, still March, and day 31 gives 157 /
    // 153 = 1, April.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const std::int64_t month = shiftedMonth + (shiftedMonth < 10 ? 3 : -9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr std::int64_t referenceDay = daysFromCivil(2001, 1, 1);
constexpr double earliestSecond = static_cast<double>((daysFromCivil(1, 1, 1) - referenceDay) * secondsPerDay);
// The first second of year 10000, so this limit is exclusive while the earliest one is inclusive.
constexpr double endOfLatestDay = static_cast<double>((daysFromCivil(10000, 1, 1) - referenceDay) * secondsPerDay);

constexpr bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr std::int64_t daysInMonth(std::int64_t year, std::int64_t month) {
    constexpr std::array<std::int64_t, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be known to lie in 1 to 12, as it indexes the array.
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// The field of `digits` decimal digits at `position`, or -1 if any is not a digit.
std::int64_t field(std::string_view text, std::size_t position, std::size_t digits) {
    // Does no bounds check; parseIsoDate calls it only once the length of the text is settled.
    std::int64_t value = 0;
    for (std::size_t i = position; i < position + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<Date> parseIsoDate(std::string_view text) {
    constexpr std::string_view shape = "YYYY-MM-DDTHH:MM:SSZ";
    if (text.size() != shape.size()) return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool isSeparator = shape[i] == '-' || shape[i] == 'T' || shape[i] == ':' || shape[i] == 'Z';
        if (isSeparator && text[i] != shape[i]) return std::nullopt;
    }
    const std::int64_t year = field(text, 0, 4), month = field(text, 5, 2), day = field(text, 8, 2);
    const std::int64_t hour = field(text, 11, 2), minute = field(text, 14, 2), second = field(text, 17, 2);
    // A field that was not all digits is -1 and fails its lower bound. The month is tested before
    // daysInMonth uses it.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(year, month, day) - referenceDay;
    return Date{static_cast<double>(days * secondsPerDay + hour * 3600 + minute * 60 + second)};
}

bool isWritableDate(Date date) {
    // NaN fails both comparisons, so it is not writable.
    return date.secondsSinceReference >= earliestSecond && date.secondsSinceReference < endOfLatestDay;
}

std::string formatIsoDate(Date date) {
    double seconds = std::floor(date.secondsSinceReference);
    // Clamping has to come before the cast, as converting NaN or a double out of range to an
    // integer is undefined. NaN becomes the earliest moment.
    if (std::isnan(seconds) || seconds < earliestSecond) seconds = earliestSecond;
    if (seconds >= endOfLatestDay) seconds = endOfLatestDay - 1;
    const auto total = static_cast<std::int64_t>(seconds);
    // Floor division, so that moments before the reference date fall on the right day.
    const std::int64_t dayOffset = total >= 0 ? total / secondsPerDay : -((-total + secondsPerDay - 1) / secondsPerDay);
    // One second before the reference, total is -1: the day offset is -1 and this is 86399, giving
    // 2000-12-31T23:59:59Z.
    const std::int64_t secondOfDay = total - dayOffset * secondsPerDay;
    const Civil civil = civilFromDays(referenceDay + dayOffset);
    // Room for six fields of any width, though the clamping above keeps them to the usual ones.
    std::array<char, 128> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(civil.year), static_cast<long long>(civil.month),
                  static_cast<long long>(civil.day), static_cast<long long>(secondOfDay / 3600),
                  static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60));
    return std::string(buffer.data());
}

}  // namespace plist::detail
