/*
 * Changes one mode key by loading the whole settings dictionary, editing it and writing it all
 * back, so the other settings survive. A file that will not load or a write that fails ends in an
 * alert and false, while turning a key off with no file present succeeds without writing.
 */
#include "app/SettingsFileWriter.h"

#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/UIAlertView.h"
#include "shared/Keytint8Files.h"

namespace kt8app {

void showSaveFailed(NSString* message) {
    UIAlertView* alert = UIAlertView::alloc()->initWithTitle("Save Failed"_ns, message, nil, "OK"_ns, nil);
    alert->show();
    alert->release();
}

NSString* unreadableSettingsReason() {
    return NSString::stringWithFormat("The settings file %@ cannot be read, so it was left as it is."_ns,
                                      kKT8SettingsPath);
}

bool writeSettings(NSDictionary* settings) {
    std::string error;
    if (settings->writeToFile(kKT8SettingsPath, &error)) return true;
    showSaveFailed(
        NSString::stringWithFormat("Could not write the settings file %@ (%s)."_ns, kKT8SettingsPath, error.c_str()));
    return false;
}

bool setModeKey(NSString* key, bool on) {
    NSMutableDictionary* settings = NSMutableDictionary::alloc()->initWithContentsOfFile(kKT8SettingsPath);
    if (settings) {
        // The alloc'd dictionary is owned here. Autoreleasing it matches the fresh one made below,
        // so neither needs a release later.
        settings->autorelease();
    } else if (NSFileManager::defaultManager()->fileExistsAtPath(kKT8SettingsPath)) {
        showSaveFailed(unreadableSettingsReason());
        return false;
    } else if (!on) {
        return true;  // no file is already "off"
    } else {
        settings = NSMutableDictionary::dictionary();
    }
    if (on)
        settings->setObject(kKT8ModeOnValue, key);
    else
        settings->removeObjectForKey(key);
    return writeSettings(settings);
}

}  // namespace kt8app
