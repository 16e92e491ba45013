// A save that fails tells the person why in the device's own paths, never the host folder the
// device lives in.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

namespace fs = std::filesystem;

// The texts of the labels of the alert titled `title` in a dumped view tree.
void collectAlertTexts(const Json& view, const std::string& title, std::vector<std::string>& texts) {
    if (view["class"].string() == "UIAlertView" && view.has("title") && view["title"].string() == title) {
        for (const Json& child : view["children"].array())
            if (child["class"].string() == "UILabel") texts.push_back(child["title"].string());
        return;
    }
    if (view.has("children"))
        for (const Json& child : view["children"].array()) collectAlertTexts(child, title, texts);
}

TEST(SaveFailedPath, TheAlertNamesTheDevicePathOfWhatCouldNotBeWritten) {
    const struct {
        const char* what;
        std::string folder;  // replaced by a regular file, so nothing can be made in it
        std::string steps;
    } cases[] = {
        {"a colour", "/var/mobile/Library/Preferences", "tap \"Save\"\n"},
        {"a picture", "/Library/Application Support/Ktint8/backImage",
         "tap \"Use Image\"\ntap \"ChoosePicture\"\npick \"IMG_0002.JPG\"\nwait\ntap \"Save\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDevice device(32);
        fs::remove_all(device.hostPath(c.folder));
        device.writeFile(c.folder, "not a folder");
        const fs::path dump = device.root() / "tree.json";
        std::string output;
        ASSERT_EQ(
            device.playScript(c.steps + "expect-alert \"Save Failed\"\ndump \"" + dump.string() + "\"\n", &output), 0)
            << output;

        std::ostringstream text;
        text << std::ifstream(dump).rdbuf();
        const auto tree = parseJson(text.str());
        ASSERT_TRUE(tree);
        std::vector<std::string> labels;
        collectAlertTexts(*tree, "Save Failed", labels);
        ASSERT_EQ(labels.size(), 2u);
        const std::string& message = labels[1];
        EXPECT_NE(message.find("cannot create a file in " + c.folder + ":"), std::string::npos) << message;
        EXPECT_EQ(message.find(device.root().string()), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace kt8::test
