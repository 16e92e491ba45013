// The tour that `kt8 run` plays when there is no display: it plays to its end on a fresh device
// and leaves every screenshot it names, in the order it takes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "tests/e2e/DeviceRun.h"
#include "tests/e2e/PngPixels.h"
#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

namespace fs = std::filesystem;

// The screenshots the tour takes, in its order.
std::vector<std::string> screenshotsOfTheTour() {
    std::ifstream tour(std::string(KT8_BIN_DIR) + "/tour.kt8script");
    std::vector<std::string> names;
    const std::regex screenshot("^screenshot +(\\S+)\\s*$");
    for (std::string line; std::getline(tour, line);)
        if (std::smatch match; std::regex_match(line, match, screenshot)) names.push_back(match[1].str());
    return names;
}

// The folder a tour's output goes to, as `kt8 run` announces it; removed with all it holds.
class TourFolder {
public:
    explicit TourFolder(const std::string& output) {
        std::smatch match;
        if (std::regex_search(output, match, std::regex("screenshots: (/\\S+)"))) path_ = match[1].str();
    }
    ~TourFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TourFolder(const TourFolder&) = delete;
    TourFolder& operator=(const TourFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Every screenshot the tour names is in `folder`, a PNG of the phone's screen either way up.
void expectEveryScreenshotIn(const fs::path& folder) {
    const std::vector<std::string> names = screenshotsOfTheTour();
    ASSERT_GE(names.size(), 6u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "the names read in the order they are taken";
    for (const std::string& name : names) {
        const auto shot = PngPixels::read(folder / name);
        ASSERT_TRUE(shot) << name << " was not written";
        const bool upright = shot->width() == 640 && shot->height() == 1136;
        const bool onItsSide = shot->width() == 1136 && shot->height() == 640;
        EXPECT_TRUE(upright || onItsSide) << name << " is " << shot->width() << " by " << shot->height();
    }
}

TEST(Tour, PlaysToItsEndWithoutADisplayOnADeviceOfItsOwn) {
    std::string output;
    const int status = runProgram(
        {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", std::string(KT8_BIN_DIR) + "/kt8", "run"}, &output);
    const TourFolder folder(output);
    ASSERT_FALSE(folder.path().empty()) << output;
    EXPECT_EQ(status, 0) << output;
    expectEveryScreenshotIn(folder.path());
}

// The same tour given as a script to a 32-bit device laid out beforehand: Notes and the hook
// library in the other data model, the screenshots in the current folder.
TEST(Tour, PlaysToItsEndAsAScriptOnAFreshThirtyTwoBitDevice) {
    const TestDevice device(32);
    const fs::path folder = device.root() / "tour";
    fs::create_directory(folder);
    std::string output;
    const std::string tour = std::string(KT8_BIN_DIR) + "/tour.kt8script";
    EXPECT_EQ(runKt8From(folder, {"run", "--device", device.root().string(), "--script", tour}, &output), 0) << output;
    expectEveryScreenshotIn(folder);
}

}  // namespace
}  // namespace kt8::test
