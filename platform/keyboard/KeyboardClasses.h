#pragma once
// The platform's private keyboard classes. Apps and libraries reach them only through the
// runtime, by name: the classes below are registered when the keyboard framework loads.
#include <set>
#include <string>

#include "platform/cg/CGGeometry.h"
#include "platform/deviceimage/DeviceModel.h"
#include "platform/uikit/UIInterfaceOrientation.h"

namespace kt8 {

struct KeyboardMetrics {
    CGSize portrait;
    CGSize landscape;
};

inline constexpr KeyboardMetrics kPhoneKeyboard{{320, 216}, {568, 162}};
inline constexpr KeyboardMetrics kPadKeyboard{{768, 264}, {1024, 352}};
inline const KeyboardMetrics& keyboardMetricsOf(DeviceModel model) {
    return model == DeviceModel::Pad ? kPadKeyboard : kPhoneKeyboard;
}

// Registers "UIKeyboard", "UIKBInputBackdropView" and "UIKBRenderConfig" with their methods.
// Names in `absent` are left out, as on a system whose framework lacks them.
void loadKeyboardFramework(const KeyboardMetrics& metrics, const std::set<std::string>& absent = {});

}  // namespace kt8
