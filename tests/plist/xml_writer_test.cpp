/*
 * Pins down the exact text writeXml produces for property list values, from nested containers to
 * reals, dates and binary data. The first test spells out a whole document with its header, while
 * later ones mostly hand the expected root element to xmlDocument and compare the result. Reals
 * and dates run as parameterized suites, one case for each pair of input and text. Two tests also
 * send the output back through plist::parse and expect the value they started from.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <random>

#include "support.h"

namespace {

using plist::Value;
using plist::writeXml;
using plist_test::xmlDocument;

TEST(XmlWriter, WritesTheSettingsFileInThePlatformForm) {
    // The keys go in as open, a and are expected as a, open, so the order of this initializer does
    // not show in the output.
    const Value settings = plist::Dictionary{{"open", "1"}, {"a", 1.0}};
    EXPECT_EQ(
        writeXml(settings),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>a</key>\n"
        "\t<real>1</real>\n"
        "\t<key>open</key>\n"
        "\t<string>1</string>\n"
        "</dict>\n"
        "</plist>\n");
}

TEST(XmlWriter, IndentsNestedContainersAndWritesEmptyOnesShort) {
    // Each nesting level adds one tab, and a key sits at the same level as its value. Empty
    // containers appear at two depths, so the short form is checked with both indentations.
    const Value value = plist::Array{plist::Dictionary{{"k", plist::Array{}}}, plist::Dictionary{}, true, false, -3};
    EXPECT_EQ(writeXml(value), xmlDocument("<array>\n"
                                           "\t<dict>\n"
                                           "\t\t<key>k</key>\n"
                                           "\t\t<array/>\n"
                                           "\t</dict>\n"
                                           "\t<dict/>\n"
                                           "\t<true/>\n"
                                           "\t<false/>\n"
                                           "\t<integer>-3</integer>\n"
                                           "</array>"));
}

TEST(XmlWriter, EscapesMarkupAndKeepsCarriageReturns) {
    // An XML reader turns a raw \r\n into \n, so the carriage return has to be written as a
    // character reference to survive the parse at the end.
    const Value value = plist::Dictionary{{"<&>", "a<b>&c\r\nd"}};
    const std::string xml = writeXml(value);
    EXPECT_NE(xml.find("<key>&lt;&amp;&gt;</key>"), std::string::npos);
    EXPECT_NE(xml.find("<string>a&lt;b&gt;&amp;c&#13;\nd</string>"), std::string::npos);
    EXPECT_EQ(plist::parse(plist_test::bytesOf(xml)), value);
}

struct RealText {
    double value;
    const char* text;
    // GoogleTest finds this by argument-dependent lookup. Without it a case would be shown as the
    // raw bytes of the struct, including the address held in text.
    friend void PrintTo(const RealText& tested, std::ostream* out) { *out << tested.text; }
};

class XmlWriterReal : public testing::TestWithParam<RealText> {};

TEST_P(XmlWriterReal, WritesSeventeenSignificantDigits) {
    EXPECT_EQ(writeXml(GetParam().value), xmlDocument(std::string("<real>") + GetParam().text + "</real>"));
}

// The zeros are a case of their own: %.17g would give 0 and -0, but 0.0 and -0.0 are expected. NaN
// can be tested here because texts are compared, not numbers.
INSTANTIATE_TEST_SUITE_P(Reals, XmlWriterReal,
                         testing::Values(RealText{0.0, "0.0"}, RealText{-0.0, "-0.0"}, RealText{1.0, "1"},
                                         RealText{0.1, "0.10000000000000001"}, RealText{-2.5, "-2.5"},
                                         RealText{1e20, "1e+20"}, RealText{1e-7, "9.9999999999999995e-08"},
                                         RealText{std::numeric_limits<double>::infinity(), "inf"},
                                         RealText{-std::numeric_limits<double>::infinity(), "-inf"},
                                         RealText{std::numeric_limits<double>::quiet_NaN(), "nan"}));

TEST(XmlWriter, RealsMatchPrintfAndReadBackExactly) {
    std::mt19937_64 random(2001);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    // These are powers of two, so magnitudes stay below 2^300, far from overflow.
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int i = 0; i < 2000; ++i) {
        const double value = std::ldexp(mantissa(random), exponent(random));
        // The longest %.17g result for a double has 24 characters, so nothing is cut off.
        std::array<char, 64> printed{};
        std::snprintf(printed.data(), printed.size(), "%.17g", value);
        const std::string xml = writeXml(value);
        EXPECT_EQ(xml, xmlDocument(std::string("<real>") + printed.data() + "</real>"));
        // Seventeen significant digits are enough to identify any finite double, hence exact
        // equality.
        EXPECT_EQ(plist::parse(plist_test::bytesOf(xml)), Value(value));
    }
}

TEST(XmlWriter, WritesIntegersAcrossBothRanges) {
    EXPECT_EQ(writeXml(std::numeric_limits<std::int64_t>::min()),
              xmlDocument("<integer>-9223372036854775808</integer>"));
    // This value does not fit a signed 64-bit integer; passing through one would print -1.
    EXPECT_EQ(writeXml(std::numeric_limits<std::uint64_t>::max()),
              xmlDocument("<integer>18446744073709551615</integer>"));
}

struct DateText {
    double seconds;
    const char* text;
    // The seconds, since two of them round down to the same text.
    friend void PrintTo(const DateText& tested, std::ostream* out) {
        *out << std::setprecision(10) << tested.seconds << " seconds";
    }
};

class XmlWriterDate : public testing::TestWithParam<DateText> {};

TEST_P(XmlWriterDate, WritesWholeSecondsRoundedDown) {
    EXPECT_EQ(writeXml(plist::Date{GetParam().seconds}),
              xmlDocument(std::string("<date>") + GetParam().text + "</date>"));
}

// 730900800 seconds are 8459.5 days after the start of 2001, which is noon on a leap day. Rounding
// goes down, not toward zero, so -0.5 falls in the previous year. Times beyond four-digit years
// are clamped to the first or last second that fits.
INSTANTIATE_TEST_SUITE_P(Dates, XmlWriterDate,
                         testing::Values(DateText{0, "2001-01-01T00:00:00Z"}, DateText{0.75, "2001-01-01T00:00:00Z"},
                                         DateText{-0.5, "2000-12-31T23:59:59Z"},
                                         DateText{730900800, "2024-02-29T12:00:00Z"},
                                         DateText{-978307200, "1970-01-01T00:00:00Z"},
                                         DateText{1e300, "9999-12-31T23:59:59Z"},
                                         DateText{-1e300, "0001-01-01T00:00:00Z"}));

TEST(XmlWriter, WritesDataAsIndentedBase64Lines) {
    const Value value = plist::Dictionary{{"d", plist::Data(60, 0xAB)}, {"e", plist::Data{}}};
    // One tab leaves 68 columns: 51 bytes on the first line, 9 on the second.
    std::string fullLine;
    // Three 0xAB bytes encode to q6ur, so 17 groups carry 51 bytes in 68 characters. The remaining
    // 9 bytes give three groups, without padding because 60 is a multiple of 3.
    for (int i = 0; i < 17; ++i) fullLine += "q6ur";
    EXPECT_EQ(writeXml(value), xmlDocument("<dict>\n"
                                           "\t<key>d</key>\n"
                                           "\t<data>\n"
                                           "\t" +
                                           fullLine +
                                           "\n"
                                           "\tq6urq6urq6ur\n"
                                           "\t</data>\n"
                                           "\t<key>e</key>\n"
                                           "\t<data>\n"
                                           "\t</data>\n"
                                           "</dict>"));
}

}  // namespace
