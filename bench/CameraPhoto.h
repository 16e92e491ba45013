#pragma once
// A photo as a phone's camera takes it, for timing what people wait for. The album's sample
// scene is smooth and compresses far better than a real photo does; this one carries what makes
// camera files costly to decode and to pack again: sensor noise in every pixel, fine texture
// (foliage, fabric) over most of the frame and hard edges.
#include <cstdint>
#include <vector>

namespace kt8::bench {

// The scene as shown is `width` by `height`; the file stores it turned for EXIF orientation 6,
// as a phone held upright does, at the quality cameras use. Empty when it cannot be made.
std::vector<std::uint8_t> cameraPhotoJPEG(int width, int height);

// The benchmarks' camera photo: 12 megapixels.
inline constexpr int kCameraPhotoWidth = 4000;
inline constexpr int kCameraPhotoHeight = 3000;

}  // namespace kt8::bench
