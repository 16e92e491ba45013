#pragma once
// What kt8-crop is asked to do, read by kt8-crop and, before it starts one, by `kt8 crop`.
#include <filesystem>
#include <optional>

#include "platform/cg/CGGeometry.h"
#include "platform/deviceimage/DeviceModel.h"
#include "platform/foundation/CommandLine.h"

namespace kt8 {

struct CropRequest {
    std::filesystem::path photo, out;
    CGFloat scale = 1, rotation = 0;
    CGPoint pan = CGPointZero;
    std::optional<DeviceModel> model;  // the phone's crop view unless said
};

inline constexpr const char* kCropAbout =
    "Frames PHOTO as the image screen does after a pinch to S, a twist by RADIANS and a drag by DX,DY points, in "
    "that order, and writes the framed part to FILE as a PNG, as \"Save\" does.";

void addCropOptions(CLI::App& command, CropRequest& into);

}  // namespace kt8
