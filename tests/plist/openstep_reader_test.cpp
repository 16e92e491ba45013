/*
 * Checks how the old OpenStep text form is read, with one table of texts and the values they give
 * and one list of texts that must be refused whole. Both go through parseText, which is not told
 * the form, so the reader also has to recognise it from the content. Unquoted and quoted words
 * alike come back as strings: 0.5 is expected as "0.5", not as a real.
 */
#include <gtest/gtest.h>

#include "support.h"

namespace {

using plist::Value;
using plist_test::parseText;

struct OpenStepCase {
    const char* name;
    std::string text;
    Value expected;
    friend void PrintTo(const OpenStepCase& tested, std::ostream* out) { *out << tested.name; }
};

class OpenStepReaderAccepts : public testing::TestWithParam<OpenStepCase> {};

TEST_P(OpenStepReaderAccepts, GivesTheValue) {
    const auto value = parseText(GetParam().text);
    // Stops the test on nullopt, before the value is dereferenced.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, GetParam().expected);
}

// In the Escapes case, \101 is octal for 65, the letter A, and \Ud83d\Ude00 is a surrogate pair
// that joins into U+1F600. \351 is octal for 233, which is U+00E9 in Latin-1.
// DataThatLooksLikeMarkup begins with '<' as XML does, yet has to come out as data.
INSTANTIATE_TEST_SUITE_P(
    Samples, OpenStepReaderAccepts,
    testing::Values(OpenStepCase{"Settings", "{ r = 0.5; open = 1; \"image_open\" = \"1\"; }",
                                 plist::Dictionary{{"r", "0.5"}, {"open", "1"}, {"image_open", "1"}}},
                    OpenStepCase{"EmptyDictionary", "{}", plist::Dictionary{}},
                    OpenStepCase{"EmptyArray", "( )", plist::Array{}},
                    OpenStepCase{"Array", "(a, \"b c\", (x))", plist::Array{"a", "b c", plist::Array{"x"}}},
                    OpenStepCase{"ArrayTrailingComma", "(a, b,)", plist::Array{"a", "b"}},
                    OpenStepCase{"UnquotedCharacterSet", "_$+/:.-aZ09", "_$+/:.-aZ09"},
                    OpenStepCase{"SingleQuotes", "'it\"s'", "it\"s"},
                    OpenStepCase{"Escapes", R"("a\n\t\"\\\'\101\U00e9\Ud83d\Ude00")", "a\n\t\"\\'A\u00e9\U0001F600"},
                    OpenStepCase{"OctalIsLatin1", R"("\351")", "\u00e9"},
                    OpenStepCase{"RawUtf8", "\"caf\u00e9\"", "caf\u00e9"},
                    OpenStepCase{"Data", "<0fab 12\n>", plist::Data{0x0F, 0xAB, 0x12}},
                    OpenStepCase{"EmptyData", "<>", plist::Data{}},
                    OpenStepCase{"Comments", "// first\n{ /* a */ k /* b */ = // c\n v; } /* end */",
                                 plist::Dictionary{{"k", "v"}}},
                    OpenStepCase{"ByteOrderMark", "\xEF\xBB\xBF(x)", plist::Array{"x"}},
                    OpenStepCase{"DataThatLooksLikeMarkup", "<dead beef>", plist::Data{0xDE, 0xAD, 0xBE, 0xEF}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

class OpenStepReaderRejects : public testing::TestWithParam<std::string> {};

TEST_P(OpenStepReaderRejects, TheWholeFile) { EXPECT_EQ(parseText(GetParam()), std::nullopt); }

// These include a missing semicolon after the last pair, a repeated key, an odd number of hex
// digits, half a surrogate pair and a UTF-8 sequence cut short. Anything but space or a closed
// comment after a complete value also spoils the file.
INSTANTIATE_TEST_SUITE_P(Malformed, OpenStepReaderRejects,
                         testing::Values("", "   ", "{ a = b }", "{ a b; }", "{ a = ; }", "{ a = b; a = c; }",
                                         "( a b )", "( , )", "(a,,)", "\"unterminated", "<0fa>", "<0g>", "<0f",
                                         "{ a = b; } extra", "/* open comment", "( a ) /* open", "#", "\"\\Ud83d\"",
                                         "\"\\Ude00\"", "\"\\U\"", "\"\xC3\"", "{ (a) = b; }"));

}  // namespace
