#pragma once
// Every place on a device that the platform itself knows by its device path, in one list: the
// device process lays the folders out and reads them, apps find the same files at the same
// paths. The deliverables keep their own fixed paths (the settings file and the picture) apart.
namespace kt8 {

// The system log, which every process of the device appends to.
inline constexpr const char* kSystemLogPath = "/var/log/syslog";
// Where the device keeps its saved photos.
inline constexpr const char* kSavedPhotosFolder = "/var/mobile/Media/DCIM/100APPLE";
// The substrate loader's folder: hook libraries and their filter lists.
inline constexpr const char* kLoaderLibraryFolder = "/Library/MobileSubstrate/DynamicLibraries";
// What kind of device this is, as laid out.
inline constexpr const char* kDeviceInfoPath = "/System/Library/CoreServices/DeviceInfo.plist";
// The installed apps' bundles, and the settings app's among them.
inline constexpr const char* kApplicationsFolder = "/Applications";
inline constexpr const char* kAppBundleFolder = "/Applications/Keytint8Settings.app";
// Notes' own folder, and the note it keeps there as plain UTF-8 text.
inline constexpr const char* kNotesFolder = "/var/mobile/Library/Notes";
inline constexpr const char* kNotePath = "/var/mobile/Library/Notes/note.txt";

}  // namespace kt8
