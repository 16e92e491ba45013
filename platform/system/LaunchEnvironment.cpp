#include "platform/system/LaunchEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/deviceimage/DeviceLayout.h"
#include "platform/deviceimage/DeviceModel.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSBundle.h"
#include "platform/keyboard/KeyboardClasses.h"
#include "platform/system/LibraryLoader.h"
#include "platform/uikit/UIScreen.h"

namespace kt8 {

namespace {

std::string environment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace

void prepareLaunchEnvironment() {
    if (const char* device = std::getenv("KT8_DEVICE"); device && *device) setDeviceRoot(device);
    DeviceModel model = DeviceModel::Phone;
    if (const char* name = std::getenv("KT8_MODEL"); name && *name) {
        if (auto named = deviceModelNamed(name))
            model = *named;
        else
            std::cerr << "KT8_MODEL: no device model \"" << name << "\"; using the phone\n";
    }
    const DeviceTraits& traits = traitsOf(model);
    ScreenTraits screen;
    screen.size = CGSizeMake(CGFloat(traits.screen.width), CGFloat(traits.screen.height));
    screen.scale = CGFloat(traits.scale);
    screen.idiom = NSInteger(traits.idiom);
    configureScreen(screen);
    NSBundle::setMainBundlePath(environment("KT8_BUNDLE", kAppBundleFolder));

    // As on the device, the keyboard framework is there before the loader runs, and the loader
    // runs before the app's own code: a library's hooks are in place for the app's first keyboard.
    loadKeyboardFramework(keyboardMetricsOf(model));
    loadSubstrateLibraries(
        HostIdentity{std::filesystem::path(environment("KT8_EXECUTABLE", "Keytint8Settings")).filename().string(),
                     {environment("KT8_BUNDLE_ID", "com.duskfox.ktint8settings"), "com.apple.UIKit",
                      "com.apple.Foundation", "com.apple.CoreGraphics"}});
}

}  // namespace kt8
