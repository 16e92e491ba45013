/*
 * Brings up a keyboard process once, then turns each build request into JSON text. Construction
 * sets the device root, loads the keyboard framework and then the substrate libraries, whose
 * handles are kept and searched by later builds. A build makes the keyboard while gathering its
 * log lines, writes a PNG if asked, and describes the result; a failed screenshot returns an error
 * in place of the JSON.
 */
#include "platform/apps/host/HostApp.h"

#include <dlfcn.h>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/png_codec.h"
#include "platform/keyboard/KeyboardBuilder.h"
#include "platform/keyboard/KeyboardClasses.h"
#include "platform/system/ViewTreeJSON.h"
#include "platform/uikit/ViewRenderer.h"

namespace kt8 {

HostApp::HostApp(const HostOptions& options) : traits_(traitsOf(options.model)) {
    setDeviceRoot(options.device);
    loadKeyboardFramework(keyboardMetricsOf(traits_.model), options.absentClasses);
    const HostIdentity identity{
        "kt8-host", {"com.keytint8.host", "com.apple.UIKit", "com.apple.Foundation", "com.apple.CoreGraphics"}};
    libraries_ = loadSubstrateLibraries(identity);
}

// Takes the flag from the first library that exports it, reading it afresh for each build. Null
// means that no library exports it, which differs from a flag of 0.
JsonValue HostApp::globalisSwitchJSON() const {
    for (const LoadedLibrary& library : libraries_)
        if (const auto* flag = static_cast<const BOOL*>(::dlsym(library.handle, "GlobalisSwitch")))
            return static_cast<int>(*flag);
    return nullptr;
}

Result<std::string> HostApp::build(const BuildRequest& request) {
    // Declared first so that it drains last, after the keyboard is released.
    NSAutoreleasePool pool;
    std::vector<std::string> logLines;
    BuiltKeyboard keyboard;
    {
        // The observer lives only for this block, so the log holds what the build wrote and not
        // what rendering writes.
        SystemLogObserver observer([&](const std::string& line) { logLines.push_back(line); });
        keyboard = buildKeyboard(request.orientation, request.backdropFrame);
    }

    if (request.screenshot) {
        auto pixels = renderView(keyboard.keyboard.get(), CGFloat(traits_.scale));
        // A failed render and a failed encoding both leave this empty, so one check covers them.
        const std::vector<std::uint8_t> png = pixels ? gfx::encodePNG(*pixels) : std::vector<std::uint8_t>{};
        if (png.empty()) return Error("cannot render the keyboard");
        if (const auto written = atomicWriteFile(*request.screenshot, png); !written) return Error(written.error());
    }

    const JsonValue line = {
        {"orientation", keyboard.orientation},
        {"keyboardSize", JsonValue::array({jsonNumber(keyboard.size.width), jsonNumber(keyboard.size.height)})},
        {"lightKeyboard", static_cast<bool>(keyboard.lightKeyboard)},
        {"GlobalisSwitch", globalisSwitchJSON()},
        {"log", logLines},
        {"backdrop", viewTreeJSON(keyboard.backdrop.get())}};
    return jsonText(line);
}

}  // namespace kt8
