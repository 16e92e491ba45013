// kt8-bench-camera-photo: writes the benchmarks' camera photo, for timing whole programs on it
// (`kt8 crop` against `djpeg`, say) from a shell.
#include <cstdio>
#include <iostream>

#include "bench/CameraPhoto.h"
#include "platform/foundation/AtomicWrite.h"

int main(int argc, char** argv) {
    int width = kt8::bench::kCameraPhotoWidth, height = kt8::bench::kCameraPhotoHeight;
    char end = 0;
    if ((argc != 2 && argc != 3) ||
        (argc == 3 && (std::sscanf(argv[2], "%dx%d%c", &width, &height, &end) != 2 || width <= 0 || height <= 0))) {
        std::cerr << "usage: kt8-bench-camera-photo OUT.jpg [WIDTHxHEIGHT as shown; 4000x3000 when absent]\n";
        return 2;
    }
    const auto jpeg = kt8::bench::cameraPhotoJPEG(width, height);
    if (jpeg.empty()) {
        std::cerr << "kt8-bench-camera-photo: cannot write " << argv[1] << "\n";
        return 1;
    }
    if (const auto written = kt8::atomicWriteFile(argv[1], jpeg); !written) {
        std::cerr << "kt8-bench-camera-photo: cannot write " << argv[1] << ": " << written.error() << "\n";
        return 1;
    }
    return 0;
}
