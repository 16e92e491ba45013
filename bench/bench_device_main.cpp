// kt8-bench-device: readies a device for the host runs whose peak memory the bench script
// measures. The picture, when a size is given, is made photo-like so it decodes as a real one.
#include <cstdio>
#include <iostream>
#include <string>

#include "bench/BenchDevice.h"
#include "bench/PhotoPicture.h"

namespace {

constexpr const char* kUsage = "usage: kt8-bench-device DIR colour|image [WIDTHxHEIGHT|saved]\n";

int fail(const std::string& message) {
    std::cerr << "kt8-bench-device: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 3 ? argv[2] : "";
    if ((argc != 3 && argc != 4) || (mode != "colour" && mode != "image")) {
        std::cerr << kUsage;
        return 2;
    }
    int width = 0, height = 0;
    char end = 0;
    const bool saved = argc == 4 && std::string(argv[3]) == "saved";
    if (argc == 4 && !saved &&
        (std::sscanf(argv[3], "%dx%d%c", &width, &height, &end) != 2 || width <= 0 || height <= 0)) {
        std::cerr << kUsage;
        return 2;
    }

    std::string error;
    if (!kt8::bench::openDevice(argv[1], &error)) return fail(error);
    const auto settings = mode == "colour" ? kt8::bench::SettingsMode::Colour : kt8::bench::SettingsMode::Image;
    if (!kt8::bench::writeSettings(settings, &error)) return fail(error);
    if (width > 0 || saved) {
        const std::vector<std::uint8_t> png =
            saved ? kt8::bench::savedCameraBackground() : kt8::bench::photoLikePNG(width, height);
        if (png.empty()) return fail("cannot make the picture");
        if (!kt8::bench::writePicture(png, &error)) return fail(error);
    }
    return 0;
}
