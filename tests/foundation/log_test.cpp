// The system log: a line per message in the device's log file, and observers see each message.
#include <sstream>

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSLog.h"
#include "tests/support/PlatformTest.h"

using LogTest = platform_test::DeviceRootTest;

TEST_F(LogTest, EachMessageIsOneLineOfTheDeviceLog) {
    const std::filesystem::path logFile = prepareFolderFor(kt8::kSystemLogPath);
    std::vector<std::string> seen;
    {
        kt8::SystemLogObserver observer([&](const std::string& text) { seen.push_back(text); });
        NSLog("updateFrame=======rect:%@"_ns, "{{0, 0}, {320, 216}}"_ns);
        NSLog("plain"_ns);
    }
    NSLog("after the observer"_ns);

    EXPECT_EQ(seen, (std::vector<std::string>{"updateFrame=======rect:{{0, 0}, {320, 216}}", "plain"}));
    std::istringstream contents(platform_test::readFile(logFile));
    std::vector<std::string> lines;
    for (std::string line; std::getline(contents, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    const char* endings[] = {" updateFrame=======rect:{{0, 0}, {320, 216}}", " plain", " after the observer"};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with(endings[i])) << lines[i];
}
