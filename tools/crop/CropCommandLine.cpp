/*
 * Binds the crop's command line to a CropRequest, so that scale and rotation are checked while
 * parsing. The options keep references into the request, which must therefore outlive the parse;
 * an option left out leaves the field's initial value.
 */
#include "tools/crop/CropCommandLine.h"

#include "platform/device/DeviceModelOption.h"

namespace kt8 {

void addCropOptions(CLI::App& command, CropRequest& into) {
    command.add_option("PHOTO", into.photo, "the photo, a PNG or a JPEG")->required();
    command.add_option("--out", into.out, "write the framed part here, as a PNG")->type_name("FILE")->required();
    command.add_option("--scale", into.scale, "pinch to this scale (1 by default)")
        ->check(cli::positiveNumber())
        ->type_name("S");
    command.add_option("--rotate", into.rotation, "then twist by this angle")
        ->check(cli::number())
        ->type_name("RADIANS");
    // "--pan 12,8" reaches the lambda as d[0] = 12 and d[1] = 8.
    cli::addNumbers(
        command, "--pan", "DX,DY",
        [&into](const std::vector<double>& d) { into.pan = CGPointMake(CGFloat(d[0]), CGFloat(d[1])); },
        "then drag by this many points");
    addDeviceModelOption(command, into.model, "the crop view's width is this screen's (the phone's by default)");
}

}  // namespace kt8
