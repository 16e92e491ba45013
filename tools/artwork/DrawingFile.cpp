/*
 * Lets the caller's function draw on a transparent in-memory image, then saves the pixels and
 * reports whether that worked.
 */
#include "tools/artwork/DrawingFile.h"

#include <cmath>

namespace kt8::artwork {

bool writeDrawing(const std::filesystem::path& file, double side, int scale,
                  const std::function<void(cairo_t*)>& drawing) {
    // Rounded to the nearest whole pixel: 60 points at scale 2 give 120.
    const int pixels = static_cast<int>(std::lround(side * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    drawing(cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace kt8::artwork
