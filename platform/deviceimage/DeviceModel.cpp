/*
 * Maps models to traits and names back to models; both must spell the names alike, because a
 * device's record stores the trait's name and is read back by it.
 */
#include "platform/deviceimage/DeviceModel.h"

namespace kt8 {

const DeviceTraits& traitsOf(DeviceModel model) {
    static const DeviceTraits phone{DeviceModel::Phone, "phone", {320, 568}, 2, 0};
    static const DeviceTraits pad{DeviceModel::Pad, "pad", {768, 1024}, 2, 1};
    return model == DeviceModel::Pad ? pad : phone;
}

std::optional<DeviceModel> deviceModelNamed(std::string_view name) {
    if (name == "phone") return DeviceModel::Phone;
    if (name == "pad") return DeviceModel::Pad;
    return std::nullopt;
}

}  // namespace kt8
