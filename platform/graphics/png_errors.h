#pragma once
// libpng error and warning handlers for the codec (internal to the graphics module). Failures
// are reported to callers as values, so libpng's messages are not printed; an error returns
// to the setjmp of the function that is driving libpng.
#include <png.h>

namespace kt8::gfx::png_handlers {

[[noreturn]] inline void failSilently(png_structp png, png_const_charp) { png_longjmp(png, 1); }

inline void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace kt8::gfx::png_handlers
