#pragma once
// The simulated devices: a phone and a tablet, each in either data model.
#include <optional>
#include <string>
#include <string_view>

#include "platform/cg/CGGeometry.h"
#include "platform/keyboard/KeyboardClasses.h"

namespace kt8 {

enum class DeviceModel { Phone, Pad };

struct DeviceTraits {
    DeviceModel model;
    const char* name;
    CGSize screen;    // points, portrait
    CGFloat scale;    // pixels per point
    NSInteger idiom;  // 0 phone, 1 pad
    KeyboardMetrics keyboard;
};

const DeviceTraits& traitsOf(DeviceModel model);
std::optional<DeviceModel> deviceModelNamed(std::string_view name);

}  // namespace kt8
