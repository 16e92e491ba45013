/*
 * Lays out a throwaway device folder and brings it to the state a keyboard benchmark asks for
 * before its builds are timed. `open` runs first and the destructor removes what it made. A
 * benchmark calls `prepare` and goes on to `timeKeyboardBuilds` only when that answers true.
 */
#include "bench/KeyboardEnvironment.h"

#include <cstdlib>
#include <system_error>

#include "platform/keyboard/KeyboardClasses.h"
#include "platform/system/LibraryLoader.h"

namespace kt8::bench {

KeyboardEnvironment::~KeyboardEnvironment() {
    std::error_code ignored;
    // Empty until `open` has made a folder, so an unopened environment removes nothing.
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

bool KeyboardEnvironment::open(std::string* error) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kt8-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        *error = "cannot make a temporary folder";
        return false;
    }
    // Kept before the device is laid out, so the destructor removes the folder even when
    // `openDevice` fails.
    root_ = pattern;
    if (!openDevice(root_, error)) return false;
    loadKeyboardFramework(kPhoneKeyboard);
    return true;
}

bool KeyboardEnvironment::loadLibrary(std::string* error) {
    if (libraryLoaded_) return true;
    // The library's filter list asks for hosts that have UIKit loaded.
    const HostIdentity host{"kt8-bench-keyboard", {"com.apple.UIKit"}};
    if (loadSubstrateLibraries(host).empty()) {
        *error = "the device's hook library did not load";
        return false;
    }
    // Set only on success: a failed load is tried again at the next call.
    libraryLoaded_ = true;
    return true;
}

bool KeyboardEnvironment::usePicture(const std::string& name, const std::function<std::vector<std::uint8_t>()>& make,
                                     std::string* error) {
    if (name == pictureName_) return true;
    const std::vector<std::uint8_t> png = make();
    // A PNG's width is the first field of its header chunk.
    if (png.size() < 24) {
        *error = "cannot make the picture " + name;
        return false;
    }
    if (!writePicture(png, error)) return false;
    // Recorded only after the write, so a failed picture is made again when next asked for.
    pictureName_ = name;
    // Big-endian, after the 8-byte signature and the chunk's length and type: bytes 0, 0, 5, 0
    // give 1280.
    pictureWidth_ = png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19];
    return true;
}

bool prepare(benchmark::State& state, KeyboardEnvironment& environment, SettingsMode mode, bool withLibrary) {
    std::string error;
    if (!withLibrary && environment.libraryLoaded()) {
        state.SkipWithError("the hook library is already loaded into this process");
        return false;
    }
    // The settings are in place before the library loads; a failed write leaves it unloaded.
    if (!writeSettings(mode, &error) || (withLibrary && !environment.loadLibrary(&error))) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void timeKeyboardBuilds(benchmark::State& state) {
    for (auto _ : state) {
        NSAutoreleasePool pool;
        BuiltKeyboard keyboard = buildKeyboard(UIInterfaceOrientationPortrait);
        benchmark::DoNotOptimize(keyboard.backdrop.get());
    }
}

}  // namespace kt8::bench
