// The keyboard as a person meets it on the whole device: taps by point at its edges, in its gaps
// and on the strip above its keys, with the capitals and the full stop it gives them; and on the
// pad, its own layout in either orientation and on every layer, with a key that hides it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/e2e/DeviceRun.h"
#include "tests/e2e/KeyboardArea.h"
#include "tests/support/ViewDump.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

namespace fs = std::filesystem;

struct Key {
    std::string caption;
    PointRect frame;
};

void collectKeys(const Json& view, std::vector<Key>& keys) {
    if (view.has("hidden") && view["hidden"].boolean()) return;
    if (view["class"].string() == "UIKBKeyView") {
        const std::vector<double> f = view["frame"].numbers();
        keys.push_back({view["title"].isNull() ? "" : view["title"].string(), {f.at(0), f.at(1), f.at(2), f.at(3)}});
    }
    for (const Json& child : view["children"].array()) collectKeys(child, keys);
}

// The shown keys' captions, row by row from the top, each row from the left.
std::vector<std::vector<std::string>> rowsOf(const Json& screen) {
    std::vector<Key> keys;
    collectKeys(screen, keys);
    std::map<double, std::vector<Key>> byTop;
    for (const Key& key : keys) byTop[key.frame.y].push_back(key);
    std::vector<std::vector<std::string>> rows;
    for (auto& [top, row] : byTop) {
        std::sort(row.begin(), row.end(), [](const Key& a, const Key& b) { return a.frame.x < b.frame.x; });
        rows.emplace_back();
        for (const Key& key : row) rows.back().push_back(key.caption);
    }
    return rows;
}

bool within(const PointRect& r, double x, double y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

struct PointTap {
    const char* where;
    double x, y;  // screen points on the phone, its keyboard up from y 352
    bool onACap;
};

// Off every cap: beside "a" and "l" at the screen's edges, beyond "p", above "q" and between
// "u" and "i" nearer "i"; and twice on the space bar.
constexpr PointTap kTaps[] = {
    {"left of a", 1, 434, false},           {"right of l", 319, 434, false},    {"beyond p", 319.5, 381, false},
    {"on space", 160, 539, true},           {"on space again", 160, 539, true}, {"above q", 18, 353, false},
    {"between u and i", 224.5, 381, false},
};

TEST(KeyboardInput, TapsAtTheKeyboardsEdgesAndGapsTypeWithCapitalsAndAFullStop) {
    const TestDevice device;
    const fs::path folder = device.root() / "screens";
    fs::create_directory(folder);
    std::string script = "home\nopen \"Notes\"\ntap \"note text\"\ndump keys.json\n";
    for (const PointTap& tap : kTaps) script += "tap " + std::to_string(tap.x) + "," + std::to_string(tap.y) + "\n";
    script += "dump typed.json\nexpect-text \"note text\" \"Alp. Qi\"\n";
    std::string output;
    EXPECT_EQ(runOnDevice(device, script, folder, &output), 0) << output;

    const auto keys = readDump(folder / "keys.json");
    ASSERT_TRUE(keys);
    const auto area = keyboardIn(*keys);
    ASSERT_TRUE(area);
    for (const PointTap& tap : kTaps) {
        SCOPED_TRACE(tap.where);
        EXPECT_TRUE(within(area->keyboard, tap.x, tap.y)) << "the tap is on the keyboard";
        const bool onACap = std::any_of(area->keys.begin(), area->keys.end(),
                                        [&](const PointRect& k) { return within(k, tap.x, tap.y); });
        EXPECT_EQ(onACap, tap.onACap);
    }
    const auto typed = readDump(folder / "typed.json");
    ASSERT_TRUE(typed);
    const auto rows = rowsOf(*typed);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].front(), "q") << "shift went off after the capital Q";
}

// The rows the pad shows for a layer, whose bottom row leads elsewhere with `layerKey`.
void expectPadRows(const Json& screen, const std::string& layerKey) {
    const auto rows = rowsOf(screen);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].back(), "delete");
    EXPECT_EQ(rows[1].back(), "return");
    EXPECT_EQ(rows[2].front(), rows[2].back()) << "the same key at both ends of the third row";
    EXPECT_EQ(rows[3], (std::vector<std::string>{layerKey, "space", layerKey, "hide keyboard"}));
}

TEST(KeyboardInput, ThePadShowsItsOwnLayoutEitherWayUpAndItsHideKeyboardKeyTakesItDown) {
    const TestDevice device(64, "pad");
    const fs::path folder = device.root() / "screens";
    fs::create_directory(folder);
    const std::string script =
        "home\nopen \"Notes\"\ntap \"note text\"\n"
        "dump letters.json\ntap \".?123\"\ndump digits.json\ntap \"#+=\"\ndump symbols.json\ntap \"ABC\"\n"
        "turn landscape\n"
        "dump letters-turned.json\ntap \".?123\"\ndump digits-turned.json\ntap \"#+=\"\ndump symbols-turned.json\n"
        "tap \"hide keyboard\"\ndump hidden.json\n";
    std::string output;
    EXPECT_EQ(runOnDevice(device, script, folder, &output), 0) << output;

    struct Case {
        const char* dump;
        const char* layerKey;
        const char* thirdRowEnds;
    };
    const Case cases[] = {
        {"letters", ".?123", "shift"},        {"digits", "ABC", "#+="},        {"symbols", "ABC", "123"},
        {"letters-turned", ".?123", "shift"}, {"digits-turned", "ABC", "#+="}, {"symbols-turned", "ABC", "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dump);
        const auto screen = readDump(folder / (std::string(c.dump) + ".json"));
        ASSERT_TRUE(screen);
        const auto area = keyboardIn(*screen);
        ASSERT_TRUE(area) << "the keyboard is up";
        EXPECT_EQ(area->keyboard.width, std::string(c.dump).ends_with("turned") ? 1024 : 768);
        expectPadRows(*screen, c.layerKey);
        EXPECT_EQ(rowsOf(*screen).at(2).front(), c.thirdRowEnds);
    }
    const auto hidden = readDump(folder / "hidden.json");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(keyboardIn(*hidden)) << "hide keyboard took the keyboard down";
}

}  // namespace
}  // namespace kt8::test
