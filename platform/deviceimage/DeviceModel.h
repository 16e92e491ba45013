#pragma once
// The simulated devices: a phone and a tablet. What they are is the same in either data model, so
// it is told in the drawing layer's double-precision geometry; each side converts as it needs.
#include <optional>
#include <string_view>

#include "platform/graphics/geometry.h"

namespace kt8 {

enum class DeviceModel { Phone, Pad };

struct DeviceTraits {
    DeviceModel model;
    const char* name;
    gfx::Size screen;  // points, portrait
    double scale;      // pixels per point
    long idiom;        // 0 phone, 1 pad
};

const DeviceTraits& traitsOf(DeviceModel model);
std::optional<DeviceModel> deviceModelNamed(std::string_view name);

}  // namespace kt8
