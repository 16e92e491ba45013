/*
 * Builds the crop program's argument list; each path is an argument of its own, so spaces need no
 * quoting.
 */
#include "bench/crop/CropProcess.h"

namespace kt8::bench {

std::vector<std::string> kt8CropCommand(const std::filesystem::path& photo, const std::filesystem::path& out) {
    return {std::string(KT8_BENCH_BIN_DIR) + "/kt8-crop",
            photo.string(),
            "--out",
            out.string(),
            "--scale",
            kCropScale,
            "--rotate",
            kCropRadians};
}

}  // namespace kt8::bench
