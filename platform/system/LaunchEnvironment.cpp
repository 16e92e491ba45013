#include "platform/system/LaunchEnvironment.h"

#include <cstdlib>
#include <iostream>

#include "platform/device/DeviceModel.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSBundle.h"
#include "platform/frontends/FileDrop.h"
#include "platform/uikit/UIScreen.h"

namespace kt8 {

void prepareLaunchEnvironment() {
    if (const char* device = std::getenv("KT8_DEVICE"); device && *device) setDeviceRoot(device);
    DeviceModel model = DeviceModel::Phone;
    if (const char* name = std::getenv("KT8_MODEL"); name && *name) {
        if (auto named = deviceModelNamed(name)) model = *named;
        else std::cerr << "KT8_MODEL: no device model \"" << name << "\"; using the phone\n";
    }
    const DeviceTraits& traits = traitsOf(model);
    ScreenTraits screen;
    screen.size = traits.screen;
    screen.scale = traits.scale;
    screen.idiom = traits.idiom;
    configureScreen(screen);
    NSBundle::setMainBundlePath("/Applications/Keytint8Settings.app");
    // A picture dropped on the window joins the album as `kt8 device add-photo` would add it.
    setFileDropHandler([](const std::string& hostPath) {
        std::string error;
        if (!addPhotoToAlbum(hostPath, deviceRoot(), &error)) std::cerr << "not added to the album: " << error << "\n";
    });
}

}  // namespace kt8
