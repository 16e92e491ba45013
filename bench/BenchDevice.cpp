/*
 * Prepares a device folder for the benchmarks and fills in its settings and picture. openDevice
 * comes first, because it sets the root of the device that the two writers then work on. Failures
 * come back as false, with the reason in the error string.
 */
#include "bench/BenchDevice.h"

#include "platform/deviceimage/DeviceLayout.h"
#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "shared/Keytint8Files.h"

namespace kt8::bench {

bool openDevice(const std::filesystem::path& root, std::string* error) {
    // A root whose device info can be read is kept with its contents, so later runs skip the
    // layout.
    if (!readDeviceInfo(root)) {
        const DeviceInfo phone{DeviceModel::Phone, 64};
        if (const auto created = createDevice(root, phone, InstallSources{KT8_BUILD_LIB_FOLDER}); !created) {
            if (error) *error = created.error();
            return false;
        }
    }
    setDeviceRoot(root);
    return true;
}

bool writeSettings(SettingsMode mode, std::string* error) {
    NSAutoreleasePool pool;
    NSMutableDictionary* settings = NSMutableDictionary::dictionary();
    settings->setObject(NSNumber::numberWithFloat(0.18f), kKT8RedKey);
    settings->setObject(NSNumber::numberWithFloat(0.42f), kKT8GreenKey);
    settings->setObject(NSNumber::numberWithFloat(0.77f), kKT8BlueKey);
    settings->setObject(NSNumber::numberWithFloat(0.9f), kKT8AlphaKey);
    // The dictionary started out empty, so the other mode's key is absent and therefore off.
    settings->setObject(kKT8ModeOnValue, mode == SettingsMode::Colour ? kKT8ColorModeKey : kKT8ImageModeKey);
    return settings->writeToFile(kKT8SettingsPath, error);
}

bool writePicture(std::span<const std::uint8_t> png, std::string* error) {
    const Result<void> written = atomicWriteFile(picturePath(), png);
    // Unlike the calls above, this one tolerates a null error pointer by itself.
    if (!written && error) *error = written.error();
    return static_cast<bool>(written);
}

std::filesystem::path picturePath() {
    // The path is returned by value, so it outlives the strings this pool frees.
    NSAutoreleasePool pool;
    return hostPathFor(NSString::stringWithFormat(kKT8PicturePathFormat, kKT8PictureFolder)->string());
}

}  // namespace kt8::bench
