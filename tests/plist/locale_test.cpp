/*
 * Checks that reals are written and read with a dot even while the C locale uses a decimal comma.
 * The CommaLocale fixture switches the locale before the test body and restores "C" after it, and
 * the test is skipped where no such locale can be had.
 */
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support.h"

namespace {

// Switches the whole process to a locale whose decimal separator is a comma, building one
// with localedef when none is installed, and back to "C" afterwards.
class CommaLocale : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            // setlocale returns null for a locale that is not installed and leaves the current one
            // in place, so the names can simply be tried in turn.
            if (std::setlocale(LC_ALL, name) != nullptr) return;
        }
        const auto folder = std::filesystem::temp_directory_path() / "plist-test-locales";
        std::filesystem::create_directories(folder);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        // The order matters: the locale has to be compiled first, and LOCPATH has to point at its
        // folder before setlocale looks for it.
        if (std::system(command.c_str()) == 0 && setenv("LOCPATH", folder.c_str(), 1) == 0 &&
            std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
            return;
        }
        GTEST_SKIP() << "no locale with a comma decimal separator is available";
    }

    // The locale belongs to the whole process, so later tests would otherwise run with a decimal
    // comma.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CommaLocale, RealsReadAndWriteWithADot) {
    std::array<char, 16> printed{};
    std::snprintf(printed.data(), printed.size(), "%.1f", 1.5);
    // Proves that printf-style formatting really uses the comma, since the checks below would pass
    // trivially under "C".
    ASSERT_STREQ(printed.data(), "1,5") << "the locale is not in effect";

    const plist::Value settings = plist::Dictionary{{"r", 0.25}, {"g", 1.0 / 3.0}, {"open", "1"}};
    const std::string xml = plist::writeXml(settings);
    EXPECT_NE(xml.find("<real>0.25</real>"), std::string::npos);
    EXPECT_NE(xml.find("<real>0.33333333333333331</real>"), std::string::npos);
    EXPECT_EQ(plist_test::parseText(xml), settings);
    // A reader that followed the locale would take this as 1.5.
    EXPECT_EQ(plist_test::parseText(plist_test::xmlDocument("<real>1,5</real>")), std::nullopt);
}

}  // namespace
