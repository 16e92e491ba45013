/*
 * Makes two test pictures as PNG bytes: one computed from gradients and noise, the other by
 * running the crop program on the camera photo in a temporary folder. Both answer an empty vector
 * when a step they check fails, so callers test for that.
 */
#include "bench/PhotoPicture.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/CameraPhoto.h"
#include "bench/crop/CropProcess.h"
#include "platform/foundation/AtomicWrite.h"
#include "platform/graphics/png_codec.h"

namespace kt8::bench {

namespace {

std::uint32_t channel(double smooth, int noise) {
    // The fraction is dropped before the noise is added: 135.0 with noise -6 gives 129. The clamp
    // keeps the sum within one byte, so that shifting it cannot spill into the neighbouring
    // channel.
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(smooth) + noise, 0, 255));
}

}  // namespace

std::vector<std::uint8_t> photoLikePNG(int width, int height) {
    auto bitmap = gfx::Bitmap::create(width, height);
    if (!bitmap) return {};
    // A fixed seed keeps the file, and with it the decoding work, the same from run to run.
    std::minstd_rand random(20240611);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = bitmap->argbRow(y);
        const double down = double(y) / height;
        for (int x = 0; x < width; ++x) {
            // Runs from 0 to just under 1, so red climbs from 40 towards 230.
            const double across = double(x) / width;
            // Opaque, so the premultiplied word is the straight colour.
            row[x] = 0xFF000000u | channel(40 + 190 * across, noise(random)) << 16 |
                     channel(60 + 150 * down, noise(random)) << 8 |
                     channel(200 - 120 * (across + down) / 2, noise(random));
        }
    }
    return gfx::encodePNG(*bitmap);
}

std::vector<std::uint8_t> savedCameraBackground() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kt8-bench-saved-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    const std::filesystem::path folder = pattern, photo = folder / "camera.jpg", out = folder / "framed.png";
    std::string bytes;
    // Each step runs only if the one before it succeeded; otherwise `bytes` stays empty.
    if (atomicWriteFile(photo, cameraPhotoJPEG(kCameraPhotoWidth, kCameraPhotoHeight)) &&
        runProgram(kt8CropCommand(photo, out)) == 0)
        readWholeFile(out, std::size_t{1} << 30, bytes);
    std::error_code ignored;
    // The picture is in memory by now, and a failed removal does not spoil the result.
    std::filesystem::remove_all(folder, ignored);
    return {bytes.begin(), bytes.end()};
}

}  // namespace kt8::bench
