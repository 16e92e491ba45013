// printf-style formatting with "%@" for objects, as NSLog and stringWithFormat use it.
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "tests/support/PlatformTest.h"

using kt8::formatArgument;

// Runs kt8::formatText() over a table of formats and arguments, then checks long results and
// NSString's stringWithFormat(). Arguments are wrapped by formatArgument() and used up in order,
// with width, precision and left alignment as in printf. Where "%@" finds no argument left it
// writes "(null)", the same as for a null object or a null C string, and a lone "%" at the end is
// kept as it is.
TEST(FormatText, Conversions) {
    NSAutoreleasePool pool;
    // A null with a type, so that formatArgument() takes it as an object; the null C string below
    // is cast for the same reason.
    const NSObject* none = nullptr;
    const struct {
        const char* format;
        std::vector<kt8::FormatArgument> arguments;
        const char* expected;
    } cases[] = {
        {"rect:%@", {formatArgument("{{0, 0}, {320, 216}}"_ns)}, "rect:{{0, 0}, {320, 216}}"},
        {"%@", {formatArgument(NSNumber::numberWithLongLong(42))}, "42"},
        {"%@", {formatArgument(none)}, "(null)"},
        {"%d", {formatArgument(-42)}, "-42"},
        {"%5d|%-3d|", {formatArgument(7), formatArgument(8)}, "    7|8  |"},
        {"%ld", {formatArgument(123456789012LL)}, "123456789012"},
        {"%.2f", {formatArgument(3.14159)}, "3.14"},
        {"%.2f", {formatArgument(0.5f)}, "0.50"},
        {"%s", {formatArgument("text")}, "text"},
        {"%6s|%-6s|%.2s", {formatArgument("ab"), formatArgument("cd"), formatArgument("efgh")}, "    ab|cd    |ef"},
        {"%s", {formatArgument(static_cast<const char*>(nullptr))}, "(null)"},
        {"100%%", {}, "100%"},
        {"%d%% of %s", {formatArgument(5), formatArgument("all")}, "5% of all"},
        {"%@ and %@", {formatArgument("one"_ns)}, "one and (null)"},
        {"trailing %", {}, "trailing %"},
    };
    for (const auto& c : cases) EXPECT_EQ(kt8::formatText(c.format, c.arguments), c.expected) << c.format;
}

TEST(FormatText, LongResultsAreWhole) {
    const std::string longText(1000, 'x');
    // The result is 1002 characters, so a fixed buffer of a thousand or less would cut off the
    // closing bracket.
    EXPECT_EQ(kt8::formatText("<%s>", {formatArgument(longText.c_str())}), "<" + longText + ">");
    // Here the length comes from the width and not from the argument: 699 spaces and one digit.
    EXPECT_EQ(kt8::formatText("%700d", {formatArgument(1)}), std::string(699, ' ') + "1");
}

TEST(FormatText, StringWithFormatMakesAString) {
    NSAutoreleasePool pool;
    const NSString* text = NSString::stringWithFormat("%@=%.1f"_ns, "r"_ns, 0.5);
    EXPECT_EQ(text->string(), "r=0.5");
    // A null format gives an empty string object, not null, so the result can be used directly.
    EXPECT_EQ(NSString::stringWithFormat(nullptr)->string(), "");
}
