// Which libraries the loader opens in a host, by their filter lists.
#include <gtest/gtest.h>

#include "tests/support/HostProcess.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {
namespace {

// The evidence is a line the marker library logs when it is loaded, so each case checks real
// loading and not just how the filter was parsed.
TEST(LoaderFilter, OpensALibraryOnlyWhenItsFilterMatchesTheHost) {
    struct Case {
        std::string name;
        std::string filter;  // empty: no filter list at all
        bool loads;
    };
    // A list that is absent or has no Filter key lets the library in, but a damaged one keeps it
    // out. With several kinds, each must match unless Mode is Any: UIKit matches and SpringBoard
    // does not, so the same pair is refused by default and let in with Any.
    const std::vector<Case> cases = {
        {"no filter list", "", true},
        {"no Filter key", "{ Other = 1; }", true},
        {"UIKit apps", "{ Filter = { Bundles = ( \"com.apple.UIKit\" ); }; }", true},
        {"another bundle", "{ Filter = { Bundles = ( \"com.example.other\" ); }; }", false},
        {"this executable", "{ Filter = { Executables = ( \"kt8-host\" ); }; }", true},
        {"another executable", "{ Filter = { Executables = ( \"SpringBoard\" ); }; }", false},
        {"a class the host has", "{ Filter = { Classes = ( \"UIKBRenderConfig\" ); }; }", true},
        {"all kinds must match",
         "{ Filter = { Bundles = ( \"com.apple.UIKit\" ); Executables = ( \"SpringBoard\" ); }; }", false},
        {"any kind may match",
         "{ Filter = { Mode = Any; Bundles = ( \"com.apple.UIKit\" ); Executables = ( \"SpringBoard\" ); }; }", true},
        {"damaged filter list", "{ Filter = { Bundles = ( ", false},
        {"XML filter list",
         "<plist "
         "version=\"1.0\"><dict><key>Filter</key><dict><key>Bundles</key><array><string>com.apple.UIKit</string></"
         "array></dict></dict></plist>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case, so that neither the log line nor the filter list of the case
        // before is found again.
        TestDevice device;
        device.installLibrary("Marker", "Marker.dylib");
        // The list belongs to the library by its base name: Marker.plist to Marker.dylib.
        if (!c.filter.empty()) device.writeFile("/Library/MobileSubstrate/DynamicLibraries/Marker.plist", c.filter);
        HostProcess host(64, device.root());
        ASSERT_TRUE(host.build());
        EXPECT_EQ(host.quit(), 0);
        EXPECT_EQ(device.readFile("/var/log/syslog").find("marker library loaded") != std::string::npos, c.loads);
    }
}

}  // namespace
}  // namespace kt8::test
