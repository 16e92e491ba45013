// The system log: a line per message in the device's log file, and observers see each message.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSLog.h"
#include "tests/support/PlatformTest.h"

using LogTest = platform_test::DeviceRootTest;
using namespace std::string_literals;

// Writes messages through NSLog() and writeSystemLogLine(), then compares what an observer
// received with what the log file holds. A SystemLogObserver gets messages only while it is alive,
// whereas the file gets them either way. The file has a prefix before each message and escapes
// control characters, while observers get the text as it was given.
TEST_F(LogTest, EachMessageIsOneLineOfTheDeviceLog) {
    const std::filesystem::path logFile = prepareFolderFor(kt8::kSystemLogPath);
    std::vector<std::string> seen;
    {
        kt8::SystemLogObserver observer([&](const std::string& text) { seen.push_back(text); });
        NSLog("updateFrame=======rect:%@"_ns, "{{0, 0}, {320, 216}}"_ns);
        NSLog("plain"_ns);
    }
    // Logged after the observer's block has closed, so it reaches the file as a third line but not
    // the two messages in seen.
    NSLog("after the observer"_ns);

    EXPECT_EQ(seen, (std::vector<std::string>{"updateFrame=======rect:{{0, 0}, {320, 216}}", "plain"}));
    std::istringstream contents(platform_test::readFile(logFile));
    std::vector<std::string> lines;
    for (std::string line; std::getline(contents, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    const char* endings[] = {" updateFrame=======rect:{{0, 0}, {320, 216}}", " plain", " after the observer"};
    // Only the endings are compared, since what comes before the message on a line isn't fixed by
    // the test.
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with(endings[i])) << lines[i];
}

// Whatever a message holds (an app's name, a path, a reason from outside), it is one line of the
// log: line breaks and other control characters are written as escapes, the rest as it is.
TEST_F(LogTest, AMessageIsOneLineWhateverItHolds) {
    const std::filesystem::path logFile = prepareFolderFor(kt8::kSystemLogPath);
    // The s suffix keeps the text beyond the embedded NUL, where a plain literal would be cut
    // short. The text after \xa8 starts a new literal because a hex escape swallows every hex
    // digit that follows, and the "a" of "and" is one. Accented letters, dashes and emoji pass
    // unchanged, and so does an unfinished UTF-8 sequence at the end.
    const std::pair<std::string, std::string> cases[] = {
        {"Two\nLines", "Two\\nLines"},
        {"carriage\rreturn and\ttab", "carriage\\rreturn and\\ttab"},
        {"nul\0bell\aescape\x1b[2Jdel\x7f"s, "nul\\x00bell\\x07escape\\x1b[2Jdel\\x7f"},
        {"next line\xc2\x85, line\xe2\x80\xa8"
         "and paragraph\xe2\x80\xa9",
         "next line\\u0085, line\\u2028and paragraph\\u2029"},
        {"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb9 stays", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb9 stays"},
        {"ends in half a line break \xe2\x80", "ends in half a line break \xe2\x80"},
    };
    std::vector<std::string> seen;
    {
        kt8::SystemLogObserver observer([&](const std::string& text) { seen.push_back(text); });
        for (const auto& [text, logged] : cases) kt8::writeSystemLogLine(text);
    }
    std::istringstream contents(platform_test::readFile(logFile));
    std::vector<std::string> lines;
    for (std::string line; std::getline(contents, line);) lines.push_back(line);
    // A line break that got through unescaped would split its message and make more lines than
    // cases.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].ends_with("<Notice>: " + cases[i].second)) << lines[i];
        EXPECT_EQ(seen[i], cases[i].first) << "an observer sees the message as it was given";
    }
}
