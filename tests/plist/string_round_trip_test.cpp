// Strings of every kind of character through the XML writer and back through the reader: what the
// writer writes, the reader gives back whole, whatever XML 1.0 thinks of the character.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/foundation/plist/unicode.h"
#include "support.h"

namespace {

using plist::Value;

std::string utf8(char32_t codePoint) {
    std::string text;
    plist::detail::appendUtf8(text, codePoint);
    return text;
}

// One row of the table. `written` is the character itself where XML can carry it, an entity for
// markup characters, and a decimal reference for the rest. Carriage return needs a reference
// although XML allows it, because an XML parser turns a raw one into a line feed.
struct Character {
    const char* name;
    char32_t codePoint;
    std::string written;  // as the writer puts it inside <string>
};

void PrintTo(const Character& character, std::ostream* out) { *out << character.name; }

class StringRoundTrip : public testing::TestWithParam<Character> {};

TEST_P(StringRoundTrip, ReadsBackAsKeyAndValueAloneAndAmongOthers) {
    const std::string c = utf8(GetParam().codePoint);
    // Pins the exact output for the character alone. The loop below looks only at what comes back,
    // so it would not notice a different but equivalent spelling.
    EXPECT_EQ(plist::writeXml(Value(c)), plist_test::xmlDocument("<string>" + GetParam().written + "</string>"));
    // The character is tried alone, between letters, repeated, and next to markup that needs
    // escaping. The last text ends in a carriage return and a line feed, which must come back as
    // two characters. For the null character these are strings with zero bytes inside, so nothing
    // on the way may rely on a terminator.
    for (const std::string& text : {c, "a" + c + "b", c + c + c, "<" + c + "&" + c + ">\r\n"}) {
        // Puts the text in four places: as a key, as that key's value, as an array element and as
        // a key one level further down.
        const Value value = plist::Dictionary{{text, text}, {"list", plist::Array{text, plist::Dictionary{{text, 1}}}}};
        const std::string xml = plist::writeXml(value);
        EXPECT_EQ(plist::parse(plist_test::bytesOf(xml)), value) << xml;
    }
}

// Most rows sit at the edges of a range: 0x1F and 0x20 around the end of the controls, 0xD7FF and
// 0xE000 on both sides of the surrogates, 0xFFFD and 0xFFFE where references begin again, 0xFFFF
// and 0x10000 where UTF-8 grows to four bytes.
INSTANTIATE_TEST_SUITE_P(
    Characters, StringRoundTrip,
    testing::Values(
        Character{"Null", 0x0, "&#0;"}, Character{"StartOfHeading", 0x1, "&#1;"}, Character{"Backspace", 0x8, "&#8;"},
        Character{"Tab", 0x9, "\t"}, Character{"LineFeed", 0xA, "\n"}, Character{"VerticalTab", 0xB, "&#11;"},
        Character{"FormFeed", 0xC, "&#12;"}, Character{"CarriageReturn", 0xD, "&#13;"},
        Character{"ShiftOut", 0xE, "&#14;"}, Character{"Escape", 0x1B, "&#27;"},
        Character{"UnitSeparator", 0x1F, "&#31;"}, Character{"Space", 0x20, " "}, Character{"Ampersand", '&', "&amp;"},
        Character{"LessThan", '<', "&lt;"}, Character{"GreaterThan", '>', "&gt;"}, Character{"Delete", 0x7F, "\x7F"},
        Character{"FirstC1Control", 0x80, "\xC2\x80"}, Character{"LastC1Control", 0x9F, "\xC2\x9F"},
        Character{"BeforeSurrogates", 0xD7FF, "\xED\x9F\xBF"}, Character{"AfterSurrogates", 0xE000, "\xEE\x80\x80"},
        Character{"NonCharacterFDD0", 0xFDD0, "\xEF\xB7\x90"},
        Character{"ReplacementCharacter", 0xFFFD, "\xEF\xBF\xBD"}, Character{"NonCharacterFFFE", 0xFFFE, "&#65534;"},
        Character{"NonCharacterFFFF", 0xFFFF, "&#65535;"}, Character{"FirstAstral", 0x10000, "\xF0\x90\x80\x80"},
        Character{"Emoji", 0x1F600, "\xF0\x9F\x98\x80"}, Character{"LastScalarValue", 0x10FFFF, "\xF4\x8F\xBF\xBF"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(StringRoundTrip, EveryScalarValueReadsBack) {
    // There are 1114112 code points less 2048 surrogates, so 1112064 characters fill exactly 4344
    // strings of 256.
    const plist::Array strings = plist_test::stringsOfEveryCharacter();
    const auto reread = plist::parse(plist_test::bytesOf(plist::writeXml(strings)));
    ASSERT_TRUE(reread.has_value());
    const auto* array = reread->get<plist::Array>();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->size(), strings.size());
    for (std::size_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ((*array)[i], strings[i]) << "string " << i << " of 256 characters";
    }
}

// The literal below is split after its escapes because a hex escape takes as many hex digits as
// follow, and the letters b to e are hex digits.
TEST(StringRoundTrip, BytesThatAreNoPartOfAUtf8CharacterReadBackAsReplacementCharacters) {
    // A stray continuation byte, a byte that starts nothing, an overlong form, an encoded
    // surrogate, and a sequence cut short by the end.
    const Value value(
        std::string("a\x80"
                    "b\xFF"
                    "c\xC0\xAF"
                    "d\xED\xA0\x80"
                    "e\xF0\x9F\x98"));
    const std::string r = "\xEF\xBF\xBD";
    // Each bad byte gives one replacement character, not each bad sequence: 1 for 0x80, 1 for
    // 0xFF, 2 for the overlong pair, 3 for the surrogate and 3 for the cut sequence.
    const std::string expected = "a" + r + "b" + r + "c" + r + r + "d" + r + r + r + "e" + r + r + r;
    const auto reread = plist::parse(plist_test::bytesOf(plist::writeXml(value)));
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(*reread, Value(expected));
}

}  // namespace
