/*
 * Paints one landscape scene with Cairo at several sizes and stores the results as picture files
 * in a device's album. writeSamplePhotos walks the table from samplePhotos and has
 * encodeSamplePhoto turn each entry into bytes. That draws the scene upright, rearranges its
 * pixels when the entry's EXIF orientation is not 1, and passes the same orientation to the JPEG
 * encoder, so the two cancel out for a viewer. Failures travel up as an empty optional or an empty
 * vector until writeSamplePhotos turns them into an Error.
 */
#include "platform/deviceimage/SamplePhotos.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/graphics/jpeg_codec.h"
#include "platform/graphics/png_codec.h"

namespace kt8 {

namespace {

// Deleters for unique_ptr, so that every return path, early ones included, gives up its Cairo
// references.
struct CairoRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct PatternRelease {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using Pattern = std::unique_ptr<cairo_pattern_t, PatternRelease>;

void addStop(cairo_pattern_t* pattern, double at, double r, double g, double b, double a = 1) {
    cairo_pattern_add_color_stop_rgba(pattern, at, r, g, b, a);
}

// The context takes its own reference to the pattern, so the caller's may end at any time
// afterwards. cairo_fill also clears the current path, which lets the next shape start from
// nothing.
void fillWith(cairo_t* cr, const Pattern& pattern) {
    cairo_set_source(cr, pattern.get());
    cairo_fill(cr);
}

// A ridge of hills along `base`, as a closed path down to the bottom edge.
void hills(cairo_t* cr, double w, double h, double base, double amplitude, double phase) {
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= 64; ++i) {
        const double x = w * i / 64;
        const double t = x / w * 2 * std::numbers::pi;
        // The weights 0.6 and 0.4 add up to 1, so the ridge stays within `amplitude` of `base`.
        // Smaller y is higher up, hence the minus.
        cairo_line_to(cr, x, base - amplitude * (0.6 * std::sin(2 * t + phase) + 0.4 * std::sin(5 * t + 2 * phase)));
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
}

// Layers are painted back to front, each over the ones before, so the order of the blocks decides
// what hides what. Positions and sizes derive from w and h, which keeps the composition alike at
// every size.
void drawScene(cairo_t* cr, double w, double h) {
    const double horizon = h * 0.58;

    Pattern sky(cairo_pattern_create_linear(0, 0, 0, horizon));
    addStop(sky.get(), 0, 0.16, 0.36, 0.72);
    addStop(sky.get(), 0.7, 0.62, 0.78, 0.92);
    addStop(sky.get(), 1, 0.98, 0.84, 0.62);
    cairo_rectangle(cr, 0, 0, w, horizon);
    fillWith(cr, sky);

    const double sunR = std::min(w, h) * 0.09;
    const double sunX = w * 0.7, sunY = horizon * 0.55;
    Pattern glow(cairo_pattern_create_radial(sunX, sunY, sunR * 0.2, sunX, sunY, sunR * 3));
    addStop(glow.get(), 0, 1, 0.97, 0.8, 0.9);
    addStop(glow.get(), 1, 1, 0.9, 0.6, 0);
    // The disc has the radius of the gradient's outer circle, where alpha has reached 0, so the
    // glow fades out without a visible rim.
    cairo_arc(cr, sunX, sunY, sunR * 3, 0, 2 * std::numbers::pi);
    fillWith(cr, glow);
    cairo_set_source_rgb(cr, 1, 0.95, 0.75);
    cairo_arc(cr, sunX, sunY, sunR, 0, 2 * std::numbers::pi);
    cairo_fill(cr);

    Pattern water(cairo_pattern_create_linear(0, horizon, 0, h));
    addStop(water.get(), 0, 0.35, 0.55, 0.7);
    addStop(water.get(), 1, 0.05, 0.2, 0.35);
    cairo_rectangle(cr, 0, horizon, w, h - horizon);
    fillWith(cr, water);

    cairo_set_source_rgb(cr, 0.3, 0.38, 0.5);
    // Passing the horizon as the height closes this path along the waterline instead of the
    // picture's bottom edge.
    hills(cr, w, horizon, horizon, h * 0.08, 0.4);
    cairo_fill(cr);
    Pattern shore(cairo_pattern_create_linear(0, h * 0.7, 0, h));
    addStop(shore.get(), 0, 0.2, 0.45, 0.2);
    addStop(shore.get(), 1, 0.08, 0.25, 0.1);
    hills(cr, w, h, h * 0.86, h * 0.06, 2.1);
    fillWith(cr, shore);

    // Ripples on the water, so the lower half is not one smooth gradient.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    // Below a height of 400 the quotient drops under 1, and the line is held at one pixel.
    cairo_set_line_width(cr, std::max(1.0, h / 400));
    for (int i = 1; i < 12; ++i) {
        const double y = horizon + (h * 0.28) * i / 12;
        cairo_move_to(cr, w * (0.15 + 0.05 * (i % 3)), y);
        cairo_line_to(cr, w * (0.55 + 0.04 * (i % 4)), y);
    }
    // All eleven ripples are gathered in one path and stroked together.
    cairo_stroke(cr);

    const double textSize = std::min(w, h) * 0.07;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, textSize);
    const std::string caption = "Keytint8 sample " + std::to_string(int(w)) + "\u00d7" + std::to_string(int(h));
    cairo_text_extents_t extents;
    cairo_text_extents(cr, caption.c_str(), &extents);
    // The ink of the text starts x_bearing away from the pen position, so that is subtracted to
    // centre what is seen.
    cairo_move_to(cr, (w - extents.width) / 2 - extents.x_bearing, h * 0.97);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, caption.c_str());
}

}  // namespace

std::vector<SamplePhoto> samplePhotos(SamplePhotoSet set) {
    // Sizes are as shown: the 1200 by 1600 entry with orientation 6 is stored as 1600 by 1200.
    std::vector<SamplePhoto> photos = {
        {"IMG_0001.JPG", 640, 480, 1},   {"IMG_0002.JPG", 1200, 1600, 6}, {"IMG_0003.JPG", 2048, 1536, 3},
        {"IMG_0004.JPG", 1080, 1440, 8}, {"IMG_0005.PNG", 800, 600, 1},
    };
    if (set == SamplePhotoSet::WithBigPhoto) photos.push_back({"IMG_0006.JPG", 4000, 3000, 6});
    return photos;
}

// A tenth of the shorter side, but at least 8 pixels: 640 by 480 gives 48, and 60 by 60 gives 8
// rather than 6.
int sampleMarkerSide(int width, int height) { return std::max(8, std::min(width, height) / 10); }

std::optional<gfx::Bitmap> drawSampleScene(int width, int height) {
    std::optional<gfx::Bitmap> bitmap = gfx::Bitmap::create(width, height);
    if (!bitmap) return std::nullopt;
    // Cairo draws straight into the bitmap's own memory, so the bitmap must outlive the surface;
    // being declared first, it is destroyed last.
    const std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create_for_data(bitmap->data(), CAIRO_FORMAT_ARGB32, width, height, bitmap->stride()));
    const std::unique_ptr<cairo_t, CairoRelease> cr(cairo_create(surface.get()));
    drawScene(cr.get(), width, height);
    const int side = sampleMarkerSide(width, height);
    // Drawn after the scene so that nothing covers the marker.
    cairo_rectangle(cr.get(), 0, 0, side, side);
    cairo_set_source_rgb(cr.get(), kSampleMarkerColor.r / 255.0, kSampleMarkerColor.g / 255.0,
                         kSampleMarkerColor.b / 255.0);
    cairo_fill(cr.get());
    // A Cairo context keeps its first error and ignores drawing after it, so one check at the end
    // covers the surface, the context and every call above.
    const bool drawn = cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_flush(surface.get());
    if (!drawn) return std::nullopt;
    return bitmap;
}

// Works backwards: for each stored pixel it looks up the shown pixel that the orientation will
// move it to. With orientation 6 and a shown picture of 1200 by 1600, stored pixel (0, 0) comes
// from shown (1199, 0), the top right corner, and the marker's corner (0, 0) ends up at the stored
// bottom left, (0, 1199).
std::optional<gfx::Bitmap> storedForOrientation(const gfx::Bitmap& shown, int exifOrientation) {
    const int w = shown.width(), h = shown.height();
    // Orientations 5 to 8 swap the axes, so the stored width is the shown height.
    const bool sideways = exifOrientation >= 5 && exifOrientation <= 8;
    const int sw = sideways ? h : w, sh = sideways ? w : h;
    std::optional<gfx::Bitmap> stored = gfx::Bitmap::create(sw, sh);
    if (!stored) return std::nullopt;
    for (int sy = 0; sy < sh; ++sy) {
        std::uint32_t* row = stored->argbRow(sy);
        for (int sx = 0; sx < sw; ++sx) {
            // Where the orientation shows this stored pixel.
            int x = sx, y = sy;
            switch (exifOrientation) {
            case 2: x = sw - 1 - sx; break;
            case 3:
                x = sw - 1 - sx;
                y = sh - 1 - sy;
                break;
            case 4: y = sh - 1 - sy; break;
            case 5:
                x = sy;
                y = sx;
                break;
            case 6:
                x = sh - 1 - sy;
                y = sx;
                break;
            case 7:
                x = sh - 1 - sy;
                y = sw - 1 - sx;
                break;
            case 8:
                x = sy;
                y = sw - 1 - sx;
                break;
            // Orientation 1, and any value outside 2 to 8, copies the pixels unchanged.
            default: break;
            }
            row[sx] = shown.argbRow(y)[x];
        }
    }
    return stored;
}

std::vector<std::uint8_t> encodeSamplePhoto(const SamplePhoto& photo) {
    const std::optional<gfx::Bitmap> scene = drawSampleScene(photo.width, photo.height);
    if (!scene) return {};
    // The comparison is case-sensitive: only ".PNG" in capitals selects PNG, and any other name is
    // encoded as JPEG.
    const bool isPNG = std::filesystem::path(photo.fileName).extension() == ".PNG";
    if (isPNG) return gfx::encodePNG(*scene);
    if (photo.exifOrientation == 1) return gfx::encodeJPEG(*scene, 90, 1);
    const std::optional<gfx::Bitmap> stored = storedForOrientation(*scene, photo.exifOrientation);
    return stored ? gfx::encodeJPEG(*stored, 90, photo.exifOrientation) : std::vector<std::uint8_t>{};
}

// Stops at the first photo that fails; those written before it stay in the album.
Result<void> writeSamplePhotos(const std::filesystem::path& deviceRoot, SamplePhotoSet set) {
    const DeviceFiles files = DeviceFiles::at(deviceRoot);
    for (const SamplePhoto& photo : samplePhotos(set)) {
        const std::vector<std::uint8_t> bytes = encodeSamplePhoto(photo);
        if (bytes.empty()) return Error("cannot draw the sample photo " + photo.fileName);
        const std::string devicePath = std::string(kSavedPhotosFolder) + "/" + photo.fileName;
        if (auto written = files.writeAtomically(devicePath, bytes); !written) return written;
    }
    return {};
}

}  // namespace kt8
