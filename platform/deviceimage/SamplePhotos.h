#pragma once
// The photos a fresh device's album holds: drawn by the platform itself, in the sizes, aspect
// ratios and EXIF orientations a phone's camera produces, so that picking, turning upright and
// cropping can be tried (and tested) without any outside picture.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/graphics/bitmap.h"

namespace kt8 {

enum class SamplePhotoSet {
    Standard,
    // Adds a 12-megapixel camera photo, which makes laying out a device noticeably slower.
    WithBigPhoto,
};

struct SamplePhoto {
    std::string fileName;
    int width = 0;  // as shown, after the orientation is applied
    int height = 0;
    int exifOrientation = 1;  // JPEG only; a PNG is always stored as shown
};

std::vector<SamplePhoto> samplePhotos(SamplePhotoSet set);

// Side of the magenta square drawn in the top-left corner of every photo as shown.
int sampleMarkerSide(int width, int height);
inline constexpr gfx::RGBA8 kSampleMarkerColor{255, 0, 255, 255};

// A landscape scene as shown: sky, sun, hills, water, a caption and the corner marker.
std::optional<gfx::Bitmap> drawSampleScene(int width, int height);

// The pixels to store so that applying `exifOrientation` (1..8) shows `shown`.
std::optional<gfx::Bitmap> storedForOrientation(const gfx::Bitmap& shown, int exifOrientation);

// The encoded file of one sample photo; empty when it cannot be made.
std::vector<std::uint8_t> encodeSamplePhoto(const SamplePhoto& photo);

// Writes every photo of the set into the album of the device at `deviceRoot`, or says why it cannot.
Result<void> writeSamplePhotos(const std::filesystem::path& deviceRoot, SamplePhotoSet set);

}  // namespace kt8
