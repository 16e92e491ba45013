/*
 * Installs test apps as bundles given just an Info.plist; all name one executable, and the
 * identifier's ending carries the behaviour.
 */
#include "tests/device_process/MisbehavingApps.h"

#include <filesystem>
#include <string>

namespace kt8::test {

std::string installMisbehavingApp(const TestDevice& device, const Misbehaving& app, const std::string& folder) {
    const std::string bundle = "/Applications/" + folder + ".app";
    std::filesystem::create_directories(device.hostPath(bundle));
    // Bundles of one behaviour share an identifier whatever their folder: huge-icon and
    // mark-on-tap both get org.keytint8.test.mark-on-tap.
    device.writeFile(bundle + "/Info.plist",
                     std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n") +
                         "<key>CFBundleDisplayName</key><string>" + app.name + "</string>\n" +
                         "<key>CFBundleExecutable</key><string>kt8-misbehaving-app</string>\n" +
                         "<key>CFBundleIdentifier</key><string>org.keytint8.test." + app.behaviour +
                         "</string>\n</dict>\n</plist>\n");
    return bundle;
}

void installMisbehavingApps(const TestDevice& device) {
    // The behaviour doubles as the folder name, so each must be unique: Crasher goes to
    // /Applications/crash-on-tap.app.
    for (const Misbehaving& app : kMisbehavingApps) installMisbehavingApp(device, app, app.behaviour);
}

}  // namespace kt8::test
