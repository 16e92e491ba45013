#pragma once
// The platform's private keyboard classes. Apps and libraries reach them only through the
// runtime, by name: the classes below are registered when the keyboard framework loads.
#include <set>
#include <string>

#include "platform/cg/CGGeometry.h"
#include "platform/deviceimage/DeviceModel.h"
#include "platform/keyboard/KeyLayout.h"
#include "platform/uikit/UIInterfaceOrientation.h"

namespace kt8 {

// The keyboard of a kind of device: its sizes, and the layout of its keys.
struct KeyboardMetrics {
    CGSize portrait;
    CGSize landscape;
    KeyboardStyle style = KeyboardStyle::Phone;
};

inline constexpr KeyboardMetrics kPhoneKeyboard{{320, 216}, {568, 162}, KeyboardStyle::Phone};
inline constexpr KeyboardMetrics kPadKeyboard{{768, 264}, {1024, 352}, KeyboardStyle::Pad};
inline const KeyboardMetrics& keyboardMetricsOf(DeviceModel model) {
    return model == DeviceModel::Pad ? kPadKeyboard : kPhoneKeyboard;
}

// Registers "UIKeyboard", "UIKBInputBackdropView" and "UIKBRenderConfig" with their methods.
// Names in `absent` are left out, as on a system whose framework lacks them.
void loadKeyboardFramework(const KeyboardMetrics& metrics, const std::set<std::string>& absent = {});
// The layout of the keys of the loaded framework's keyboard: the device's own, whatever size a
// hook library makes the keyboard.
KeyboardStyle loadedKeyboardStyle();

}  // namespace kt8
