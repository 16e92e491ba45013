#include "bench/KeyboardEnvironment.h"

#include <cstdlib>
#include <system_error>

#include "bench/PhotoPicture.h"
#include "platform/device/LibraryLoader.h"

namespace kt8::bench {

KeyboardEnvironment::~KeyboardEnvironment() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

bool KeyboardEnvironment::open(std::string* error) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kt8-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        *error = "cannot make a temporary folder";
        return false;
    }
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
    libraryLoaded_ = true;
    return true;
}

bool KeyboardEnvironment::usePicture(int width, int height, std::string* error) {
    if (width == pictureWidth_ && height == pictureHeight_) return true;
    const std::vector<std::uint8_t> png = photoLikePNG(width, height);
    if (png.empty()) {
        *error = "cannot make the picture";
        return false;
    }
    if (!writePicture(png, error)) return false;
    pictureWidth_ = width;
    pictureHeight_ = height;
    return true;
}

bool prepare(benchmark::State& state, KeyboardEnvironment& environment, SettingsMode mode, bool withLibrary) {
    std::string error;
    if (!withLibrary && environment.libraryLoaded()) {
        state.SkipWithError("the hook library is already loaded into this process");
        return false;
    }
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
