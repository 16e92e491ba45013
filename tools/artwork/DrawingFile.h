#pragma once
// The artwork tools' one way to turn a cairo drawing into a PNG file.
#include <cairo.h>

#include <filesystem>
#include <functional>

namespace kt8::artwork {

// Draws a square of `side` points at `scale` pixels per point (the drawing works in points) and
// writes it to `file`; false when the file cannot be written.
bool writeDrawing(const std::filesystem::path& file, double side, int scale,
                  const std::function<void(cairo_t*)>& drawing);

}  // namespace kt8::artwork
