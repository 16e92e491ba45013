/*
 * Checks what the XML reader accepts, what it refuses and how it copes with encodings and cut
 * files. The two tables hold only the part inside <plist>, which xmlDocument wraps before
 * parseText reads it. The separate tests write whole documents because the prolog, the DOCTYPE or
 * the byte encoding is the point there. A refusal is always expected as nullopt for the whole
 * file, not as a partial tree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support.h"

namespace {

using plist::Value;
using plist_test::bytesOf;
using plist_test::parseText;
using plist_test::xmlDocument;

struct AcceptedXml {
    const char* name;
    // Goes between the plist tags as it is, so it may hold more than one element or a trailing
    // comment.
    std::string body;
    Value expected;
    friend void PrintTo(const AcceptedXml& tested, std::ostream* out) { *out << tested.name; }
};

class XmlReaderAccepts : public testing::TestWithParam<AcceptedXml> {};

TEST_P(XmlReaderAccepts, GivesTheValue) {
    const auto value = parseText(xmlDocument(GetParam().body));
    // Ends the test on a refused file, since the next line dereferences the result.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, GetParam().expected);
}

const double infinity = std::numeric_limits<double>::infinity();

// The integer rows reach both ends of the range, INT64_MIN and UINT64_MAX. LeapDay is 8459.5 days
// after the start of 2001, and 8459.5 * 86400 is 730900800. DataWithoutPadding has six characters:
// four give the bytes 0, 1, 2 and the other two give 3. RealNan can be compared because Value
// treats NaN as equal to itself. ControlCharacterReferences passes an explicit length of 7, as its
// last two characters are nulls and would otherwise end the string early.
INSTANTIATE_TEST_SUITE_P(
    Elements, XmlReaderAccepts,
    testing::Values(
        AcceptedXml{"EmptyDict", "<dict/>", plist::Dictionary{}}, AcceptedXml{"EmptyArray", "<array/>", plist::Array{}},
        AcceptedXml{"EmptyString", "<string/>", ""}, AcceptedXml{"EmptyStringPair", "<string></string>", ""},
        AcceptedXml{"StringKeepsSpaces", "<string>  a\tb  </string>", "  a\tb  "},
        AcceptedXml{"Entities", "<string>a &amp; b &lt;c&gt; &#x263A;</string>", "a & b <c> \u263A"},
        AcceptedXml{"Cdata", "<string><![CDATA[<not markup>]]></string>", "<not markup>"},
        AcceptedXml{"Integer", "<integer>42</integer>", 42},
        AcceptedXml{"NegativeInteger", "<integer>-42</integer>", -42},
        AcceptedXml{"HexInteger", "<integer>0x1F</integer>", 31},
        AcceptedXml{"IntegerWithSpaces", "<integer> 7\n</integer>", 7},
        AcceptedXml{"Int64Min", "<integer>-9223372036854775808</integer>", std::numeric_limits<std::int64_t>::min()},
        AcceptedXml{"Uint64Max", "<integer>18446744073709551615</integer>", std::numeric_limits<std::uint64_t>::max()},
        AcceptedXml{"Real", "<real>1.5</real>", 1.5}, AcceptedXml{"RealExponent", "<real>-2.5e-3</real>", -2.5e-3},
        AcceptedXml{"RealWholeNumber", "<real>1</real>", 1.0}, AcceptedXml{"RealInf", "<real>inf</real>", infinity},
        AcceptedXml{"RealPlusInf", "<real>+inf</real>", infinity},
        AcceptedXml{"RealMinusInf", "<real>-inf</real>", -infinity},
        AcceptedXml{"RealNan", "<real>nan</real>", std::numeric_limits<double>::quiet_NaN()},
        AcceptedXml{"True", "<true/>", true}, AcceptedXml{"False", "<false></false>", false},
        AcceptedXml{"ReferenceDate", "<date>2001-01-01T00:00:00Z</date>", plist::Date{0}},
        AcceptedXml{"DateBeforeReference", "<date>2000-12-31T23:59:59Z</date>", plist::Date{-1}},
        AcceptedXml{"LeapDay", "<date>2024-02-29T12:00:00Z</date>", plist::Date{730900800}},
        AcceptedXml{"DataIgnoresWhitespace", "<data>\n\tAAEC\n\tAw==\n</data>", plist::Data{0, 1, 2, 3}},
        AcceptedXml{"DataWithoutPadding", "<data>AAECAw</data>", plist::Data{0, 1, 2, 3}},
        AcceptedXml{"EmptyData", "<data></data>", plist::Data{}},
        AcceptedXml{"Nested",
                    "<dict>\n <key>list</key>\n <array>\n  <integer>1</integer>\n  <dict/>\n </array>\n"
                    " <key>name</key> <string>x</string>\n</dict>",
                    plist::Dictionary{{"list", plist::Array{1, plist::Dictionary{}}}, {"name", "x"}}},
        AcceptedXml{"EmptyKey", "<dict><key/><true/></dict>", plist::Dictionary{{"", true}}},
        // XML 1.0 has no room for these characters, but the platform reads references to them.
        AcceptedXml{"ControlCharacterReferences", "<string>&#x1;a&#1;&#x1f;&#31;&#0;&#x0;</string>",
                    std::string("\x01"
                                "a\x01\x1F\x1F\0\0",
                                7)},
        AcceptedXml{"NonCharacterReferences", "<string>&#xFFFE;&#65535;</string>", "\uFFFE\uFFFF"},
        AcceptedXml{"ReferencesWithLeadingZeros", "<string>&#x0000001;&#0000000031;</string>", "\x01\x1F"},
        AcceptedXml{"ControlReferenceInKey", "<dict><key>&#x7;</key><true/></dict>", plist::Dictionary{{"\a", true}}},
        AcceptedXml{"ControlReferenceBesideTabs", "<string>&#9;&#x1;&#9;</string>", "\t\x01\t"},
        AcceptedXml{"CdataKeepsReferenceText", "<string><![CDATA[&#x1;]]>&#x1;</string>", "&#x1;\x01"},
        AcceptedXml{"ReferenceTextInCommentsAndInstructions",
                    "<string><!-- &#x1; --><?pi &#1; ?>&#2;</string><!-- > &#3; -->", "\x02"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(XmlReader, AcceptsDocumentsWithoutPrologOrPlistElement) {
    // Both the prolog and the plist element are optional, so a bare value element can be the root.
    EXPECT_EQ(parseText("<plist><string>x</string></plist>"), Value("x"));
    EXPECT_EQ(parseText("<array><true/></array>"), Value(plist::Array{true}));
}

// Has no expected value, because a refused document gives nothing to compare.
struct RejectedXml {
    const char* name;
    std::string body;
    friend void PrintTo(const RejectedXml& tested, std::ostream* out) { *out << tested.name; }
};

class XmlReaderRejects : public testing::TestWithParam<RejectedXml> {};

// The wrapper around the body is well-formed, so a refusal is due to the body alone.
TEST_P(XmlReaderRejects, TheWholeFile) { EXPECT_EQ(parseText(xmlDocument(GetParam().body)), std::nullopt); }

// The two integers out of range are 2^64 and one below INT64_MIN. DataOneCharacterOver leaves a
// fifth character with only six bits, too few for a byte. References to control characters are
// fine in strings and keys but refused in arrays, dictionaries, booleans, integers and attributes.
// In the quoted '>' row the tag does not end at that character, so the reference after it still
// belongs to the attribute. The surrogate and the numbers above 0x10FFFF name no character at all.
INSTANTIATE_TEST_SUITE_P(
    Malformed, XmlReaderRejects,
    testing::Values(
        RejectedXml{"EmptyPlist", ""}, RejectedXml{"TwoRootValues", "<string/><string/>"},
        RejectedXml{"UnknownElement", "<dict><key>a</key><color/></dict>"},
        RejectedXml{"KeyWithoutValue", "<dict><key>a</key></dict>"},
        RejectedXml{"ValueWithoutKey", "<dict><string>x</string></dict>"},
        RejectedXml{"TwoKeysInARow", "<dict><key>a</key><key>b</key><string/></dict>"},
        RejectedXml{"DuplicateKey", "<dict><key>a</key><true/><key>a</key><false/></dict>"},
        RejectedXml{"KeyOutsideDict", "<array><key>a</key></array>"}, RejectedXml{"TextInArray", "<array>text</array>"},
        RejectedXml{"TextInDict", "<dict>text<key>a</key><true/></dict>"}, RejectedXml{"TextInPlist", "x<string/>"},
        RejectedXml{"TextInTrue", "<true>yes</true>"}, RejectedXml{"ElementInString", "<string><string/></string>"},
        RejectedXml{"NestedPlist", "<array><plist/></array>"},
        RejectedXml{"IntegerWithLetters", "<integer>12a</integer>"}, RejectedXml{"EmptyInteger", "<integer></integer>"},
        RejectedXml{"IntegerTwoSigns", "<integer>--1</integer>"}, RejectedXml{"BareHexPrefix", "<integer>0x</integer>"},
        RejectedXml{"IntegerAboveUint64", "<integer>18446744073709551616</integer>"},
        RejectedXml{"IntegerBelowInt64", "<integer>-9223372036854775809</integer>"},
        RejectedXml{"RealWithComma", "<real>1,5</real>"}, RejectedXml{"EmptyReal", "<real/>"},
        RejectedXml{"RealTwoSigns", "<real>+-1</real>"}, RejectedXml{"RealOutOfRange", "<real>1e999</real>"},
        RejectedXml{"ImpossibleDate", "<date>2001-02-29T00:00:00Z</date>"},
        RejectedXml{"DateWithoutZone", "<date>2001-01-01T00:00:00</date>"},
        RejectedXml{"DateWithSpace", "<date>2001-01-01 00:00:00Z</date>"},
        RejectedXml{"DateHour24", "<date>2001-01-01T24:00:00Z</date>"},
        RejectedXml{"DataOneCharacterOver", "<data>AAECA</data>"}, RejectedXml{"DataBadCharacter", "<data>AA!C</data>"},
        RejectedXml{"DataTextAfterPadding", "<data>AA==AA</data>"}, RejectedXml{"MismatchedTags", "<array></dict>"},
        RejectedXml{"Unclosed", "<array><string>x</string>"},
        RejectedXml{"RawControlCharacter",
                    "<string>a\x01"
                    "b</string>"},
        RejectedXml{"RawNonCharacter", "<string>\uFFFF</string>"},
        RejectedXml{"ControlReferenceInArray", "<array>&#x1;</array>"},
        RejectedXml{"ControlReferenceInDict", "<dict>&#1;<key>a</key><true/></dict>"},
        RejectedXml{"ControlReferenceInTrue", "<true>&#1;</true>"},
        RejectedXml{"ControlReferenceInAttribute", "<dict a=\"&#1;\"/>"},
        RejectedXml{"ControlReferenceAfterQuotedGreaterThan", "<dict a='>&#1;'/>"},
        RejectedXml{"ControlReferenceInInteger", "<integer>1&#1;</integer>"},
        RejectedXml{"SurrogateReference", "<string>&#xD800;</string>"},
        RejectedXml{"ReferenceBeyondUnicode", "<string>&#x110000;</string>"},
        RejectedXml{"ReferenceFarBeyondUnicode", "<string>&#99999999999999999999999999999;</string>"},
        RejectedXml{"UppercaseHexMarker", "<string>&#X1;</string>"},
        RejectedXml{"UnterminatedReference", "<string>&#x1</string>"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(XmlReader, RejectsDoctypesThatDeclareOrUseEntities) {
    // Each level repeats the one before it ten times: a is 10 characters, b is 100 and c is 1000.
    // More levels would grow the text without bound from a small file, so declaring entities is
    // refused however small the result.
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n <!ENTITY a \"aaaaaaaaaa\">\n"
        " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n"
        "<plist><string>&c;</string></plist>";
    EXPECT_EQ(parseText(laughs), std::nullopt);
    // An external entity would pull the contents of another file into the string.
    const std::string externalEntity =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [ <!ENTITY x SYSTEM \"file:///etc/passwd\"> ]>\n"
        "<plist><string>&x;</string></plist>";
    EXPECT_EQ(parseText(externalEntity), std::nullopt);
    // The usual DOCTYPE is accepted elsewhere, so here it is the undeclared name that makes the
    // reader refuse.
    EXPECT_EQ(parseText(xmlDocument("<string>&undeclared;</string>")), std::nullopt);
}

TEST(XmlReader, RejectsEmptyAndNonXmlInput) {
    EXPECT_EQ(parseText(""), std::nullopt);
    // A declaration without a root element is no document.
    EXPECT_EQ(parseText("<?xml version=\"1.0\"?>"), std::nullopt);
    // The first root is complete and valid, but a second one after it spoils the whole file.
    EXPECT_EQ(parseText("<plist><string>x</string></plist><extra/>"), std::nullopt);
}

// The same document in the encodings the platform accepts.
std::string utf16(std::u16string_view text, bool bigEndian) {
    // Starts with the byte order mark U+FEFF, written in the chosen order.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        // The braces make a string of exactly two characters, so the zero high byte of plain ASCII
        // is kept. U+00E9 becomes 00 E9 in big-endian and E9 00 in little-endian order. U+1F600 is
        // two units in the source text, and each is written on its own.
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

TEST(XmlReader, ReadsByteOrderMarkedUtf8AndUtf16) {
    const Value expected = plist::Dictionary{{"caf\u00e9", "\U0001F600"}};
    const std::u16string body =
        u"<plist version=\"1.0\"><dict><key>caf\u00e9</key><string>\U0001F600</string></dict></plist>";
    const std::u16string declaration16 = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";

    // The mark stands before the XML declaration, which names UTF-8 and so agrees with it.
    EXPECT_EQ(parseText("\xEF\xBB\xBF" + xmlDocument("<dict><key>caf\u00e9</key><string>\U0001F600</string></dict>")),
              expected);
    EXPECT_EQ(parseText(utf16(declaration16 + body, false)), expected);
    EXPECT_EQ(parseText(utf16(declaration16 + body, true)), expected);
    // Without a declaration, the mark alone has to tell the reader the encoding and the byte
    // order.
    EXPECT_EQ(parseText(utf16(body, false)), expected);
    EXPECT_EQ(parseText(utf16(body, true)), expected);
}

TEST(XmlReader, ReadsControlCharacterReferencesInUtf16) {
    const std::u16string document =
        u"<plist><dict><key>&#x1;</key><string>a&#31;\u00e9&#xFFFF;&#9;</string></dict></plist>";
    // The references stand for characters XML cannot hold raw, except &#9;, which is an ordinary
    // tab. They have to be recognised in two-byte text just as in UTF-8.
    const Value expected = plist::Dictionary{{"\x01", "a\x1F\u00e9\uFFFF\t"}};
    for (const bool bigEndian : {false, true}) {
        const std::string marked = utf16(document, bigEndian);
        EXPECT_EQ(parseText(marked), expected) << (bigEndian ? "big" : "little") << "-endian, marked";
        // Dropping the first two bytes removes the mark. The order then has to be worked out from
        // the opening '<', which is 3C 00 in little-endian and 00 3C in big-endian order.
        EXPECT_EQ(parseText(marked.substr(2)), expected) << (bigEndian ? "big" : "little") << "-endian, unmarked";
    }
}

TEST(XmlReader, RejectsAnEncodingDeclarationThatContradictsTheBytes) {
    const std::u16string document = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist><string>x</string></plist>";
    // The bytes are UTF-16 while the declaration says UTF-8, and the next check has it the other
    // way round. The reader refuses both instead of choosing one side.
    EXPECT_EQ(parseText(utf16(document, false)), std::nullopt);
    EXPECT_EQ(parseText("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>x</string></plist>"), std::nullopt);
}

TEST(XmlReader, EveryTruncationIsRejectedOrReadsTheWholeValue) {
    const std::string document = plist::writeXml(plist_test::richValue());
    const auto full = plist::parse(bytesOf(document));
    ASSERT_TRUE(full.has_value());
    // Tries each proper prefix, from the empty one to the document without its final line feed.
    for (std::size_t length = 0; length < document.size(); ++length) {
        const auto prefix = parseText(std::string_view(document).substr(0, length));
        // nullopt is a fine outcome for a prefix. What must not happen is a value that has lost
        // something, so a prefix that parses, such as one short of nothing but the last line feed,
        // has to equal the full tree.
        if (prefix) {
            EXPECT_EQ(*prefix, *full) << "at length " << length;
        }
    }
}

}  // namespace
