// The number a property-list value stands for, as the settings reader takes it.
#include <cmath>
#include <functional>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "tests/support/PlatformTest.h"

// Checks the float that floatValue() gives for numbers, strings, data, dates and containers. A
// string is read as far as it forms a number: leading blanks are skipped, a sign and an exponent
// are taken, and the rest is ignored, so "  0.25xyz" gives 0.25. Text that doesn't start with a
// number gives 0, as do "nan", data, dates, arrays and dictionaries. Numbers too large for a float
// become infinite, while ones too small become 0.
TEST(FloatValue, OfEveryKindOfValue) {
    const struct {
        const char* what;
        // A function rather than a ready object, because the table is built before the pool
        // exists; the objects are made later, inside it.
        std::function<NSObject*()> make;
        float expected;
    } cases[] = {
        {"real narrowed to float", [] { return NSNumber::numberWithDouble(0.1); }, 0.1f},
        {"negative real", [] { return NSNumber::numberWithDouble(-2.5); }, -2.5f},
        {"integer", [] { return NSNumber::numberWithLongLong(42); }, 42.0f},
        {"unsigned integer", [] { return NSNumber::numberWithUnsignedLongLong(7); }, 7.0f},
        {"true", [] { return NSNumber::numberWithBool(true); }, 1.0f},
        {"false", [] { return NSNumber::numberWithBool(false); }, 0.0f},
        {"\"1\"", [] { return NSString::stringWithUTF8String("1"); }, 1.0f},
        {"\"  0.25xyz\"", [] { return NSString::stringWithUTF8String("  0.25xyz"); }, 0.25f},
        {"\"-3.5e2\"", [] { return NSString::stringWithUTF8String("-3.5e2"); }, -350.0f},
        {"\".5\"", [] { return NSString::stringWithUTF8String(".5"); }, 0.5f},
        {"\"+2\"", [] { return NSString::stringWithUTF8String("+2"); }, 2.0f},
        {"\" \\t7\"", [] { return NSString::stringWithUTF8String(" \t7"); }, 7.0f},
        {"\"0.1\"", [] { return NSString::stringWithUTF8String("0.1"); }, 0.1f},
        {"\"1e-999\"", [] { return NSString::stringWithUTF8String("1e-999"); }, 0.0f},
        {"\"abc\"", [] { return NSString::stringWithUTF8String("abc"); }, 0.0f},
        {"\"\"", [] { return NSString::stringWithUTF8String(""); }, 0.0f},
        {"\"-\"", [] { return NSString::stringWithUTF8String("-"); }, 0.0f},
        {"\".\"", [] { return NSString::stringWithUTF8String("."); }, 0.0f},
        {"\"nan\"", [] { return NSString::stringWithUTF8String("nan"); }, 0.0f},
        {"data",
         [] {
             // The bytes spell "12", yet data isn't read as text, so the result is still 0.
             return NSData::dataWithBytes({'1', '2'});
         },
         0.0f},
        {"date", [] { return NSDate::dateWithTimeIntervalSinceReferenceDate(5.0); }, 0.0f},
        {"array", [] { return NSArray::arrayWithObjects({NSNumber::numberWithDouble(3.0)}); }, 0.0f},
        {"dictionary", [] { return NSMutableDictionary::dictionary(); }, 0.0f},
    };
    NSAutoreleasePool pool;
    for (const auto& c : cases) {
        const NSObject* object = c.make();
        // Called through the base type, as a reader would that doesn't know what a key holds.
        // Exact equality works because 0.1 narrowed to float is the same value as the literal
        // 0.1f.
        EXPECT_EQ(object->floatValue(), c.expected) << c.what;
    }
}

// 1e999 is beyond even a double. It must give infinity with its sign kept, not 0 as unreadable
// text does.
TEST(FloatValue, AnOutOfRangeNumberIsInfinite) {
    NSAutoreleasePool pool;
    EXPECT_EQ(NSString::stringWithUTF8String("1e999")->floatValue(), HUGE_VALF);
    EXPECT_EQ(NSString::stringWithUTF8String("-1e999")->floatValue(), -HUGE_VALF);
}
