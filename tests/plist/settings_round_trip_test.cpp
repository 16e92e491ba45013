/*
 * Checks that a settings file survives being loaded, changed in one key and written again, with
 * unknown keys, nested values and types intact. The same settings are taken once as XML and once
 * as the binary form that plistlib makes of them. Writing without a change must give back the
 * original bytes.
 */
#include <gtest/gtest.h>

#include "support.h"

namespace {

using plist::Value;

// The colour settings plus keys and types this build does not know about.
const std::string settingsXml = plist_test::xmlDocument(
    "<dict>\n"
    "\t<key>a</key>\n\t<real>1</real>\n"
    "\t<key>b</key>\n\t<real>0.5</real>\n"
    "\t<key>future</key>\n\t<dict>\n\t\t<key>list</key>\n\t\t<array>\n\t\t\t<integer>-3</integer>\n"
    "\t\t\t<date>2020-05-01T08:30:00Z</date>\n\t\t</array>\n\t</dict>\n"
    "\t<key>g</key>\n\t<real>0.25</real>\n"
    "\t<key>image_open</key>\n\t<string>1</string>\n"
    "\t<key>open</key>\n\t<string>1</string>\n"
    "\t<key>r</key>\n\t<real>0.10000000000000001</real>\n"
    "\t<key>thumbnail</key>\n\t<data>\n\tAAEC/w==\n\t</data>\n"
    "\t<key>version</key>\n\t<integer>18446744073709551615</integer>\n"
    "</dict>");

// The input may be XML or binary, but the result always passes through our XML writer. The top
// value must be a dictionary. nullopt means that either the first or the second parse refused its
// input.
std::optional<Value> changeOneKeyAndReload(const plist_test::Bytes& file) {
    auto settings = plist::parse(file);
    if (!settings) return std::nullopt;
    (*settings->get<plist::Dictionary>())["r"] = 0.75;
    return plist::parse(plist_test::bytesOf(plist::writeXml(*settings)));
}

TEST(SettingsRoundTrip, KeepsEveryOtherKeyThroughLoadChangeWrite) {
    const auto original = plist_test::parseText(settingsXml);
    ASSERT_TRUE(original.has_value());
    // The same settings as plistlib writes them in binary form.
    const auto binary = plist_test::runPlistlib("convert binary", plist_test::bytesOf(settingsXml));

    for (const auto& file : {plist_test::bytesOf(settingsXml), binary}) {
        const auto reloaded = changeOneKeyAndReload(file);
        ASSERT_TRUE(reloaded.has_value());
        // Starting from a copy of the original makes the comparison cover all the other keys, down
        // to the nested date and the integer 18446744073709551615.
        Value expected = *original;
        (*expected.get<plist::Dictionary>())["r"] = 0.75;
        EXPECT_EQ(*reloaded, expected);
    }
}

TEST(SettingsRoundTrip, WritingUnchangedSettingsGivesTheSameBytes) {
    const auto settings = plist_test::parseText(settingsXml);
    ASSERT_TRUE(settings.has_value());
    // This holds because settingsXml is already in the writer's form, with sorted keys, tab
    // indentation and 0.1 spelled with 17 digits. An edit to that text has to keep to it.
    EXPECT_EQ(plist::writeXml(*settings), settingsXml);
}

}  // namespace
