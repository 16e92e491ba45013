// Draws the home-screen icons of the apps the device ships: the settings app's (a keyboard over a
// band of tint colours, saying "keyboard tint") and the Notes app's (a yellow-topped notepad).
// Each is a 60-point rounded square at scale 2, "Icon@2x.png" in the app's bundle folder; the
// corners are left transparent, as the platform's icon mask would leave them.
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "tools/artwork/DrawingFile.h"

namespace {

constexpr double kSide = 60;  // points
constexpr int kScale = 2;
constexpr double kCornerRadius = kSide * 0.2237;

void roundedSquare(cairo_t* cr) {
    const double r = kCornerRadius;
    cairo_new_sub_path(cr);
    cairo_arc(cr, kSide - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, kSide - r, kSide - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, kSide - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double width, double height, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + width - r, y + height - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + height - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void settingsIcon(cairo_t* cr) {
    // The tint: warm to cool across the diagonal, the range of colours a keyboard can be given.
    cairo_pattern_t* tint = cairo_pattern_create_linear(0, 0, kSide, kSide);
    cairo_pattern_add_color_stop_rgb(tint, 0.0, 0.95, 0.30, 0.48);
    cairo_pattern_add_color_stop_rgb(tint, 0.5, 0.99, 0.67, 0.25);
    cairo_pattern_add_color_stop_rgb(tint, 1.0, 0.18, 0.62, 0.88);
    cairo_set_source(cr, tint);
    cairo_paint(cr);
    cairo_pattern_destroy(tint);

    // The keyboard: a dark translucent body, so the tint shows through it, with white keys.
    const double pad = 3;
    const double gap = 1.4;
    const double keyHeight = 5.2;
    const double bodyWidth = 46;
    const double bodyHeight = 2 * pad + 3 * keyHeight + 2 * gap;
    const double bodyX = (kSide - bodyWidth) / 2;
    const double bodyY = (kSide - bodyHeight) / 2;
    roundedRect(cr, bodyX, bodyY, bodyWidth, bodyHeight, 4);
    cairo_set_source_rgba(cr, 0.08, 0.08, 0.14, 0.45);
    cairo_fill(cr);

    const int keysInRow[2] = {8, 7};
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    for (int row = 0; row < 2; ++row) {
        const double innerWidth = bodyWidth - 2 * pad;
        const double keyWidth = (innerWidth - 7 * gap) / 8;
        const double rowWidth = keysInRow[row] * keyWidth + (keysInRow[row] - 1) * gap;
        const double left = bodyX + (bodyWidth - rowWidth) / 2;
        const double top = bodyY + pad + row * (keyHeight + gap);
        for (int key = 0; key < keysInRow[row]; ++key) {
            roundedRect(cr, left + key * (keyWidth + gap), top, keyWidth, keyHeight, 0.9);
            cairo_fill(cr);
        }
    }
    const double spaceWidth = 24;
    roundedRect(cr, bodyX + (bodyWidth - spaceWidth) / 2, bodyY + pad + 2 * (keyHeight + gap), spaceWidth, keyHeight,
                0.9);
    cairo_fill(cr);
}

void notesIcon(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1.0, 0.99, 0.95);
    cairo_paint(cr);

    // Ruled lines and a margin, as on a paper pad.
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgb(cr, 0.70, 0.79, 0.90);
    for (double y = 26; y < kSide - 4; y += 7) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, kSide, y);
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.93, 0.48, 0.45);
    cairo_move_to(cr, 13, 17);
    cairo_line_to(cr, 13, kSide);
    cairo_stroke(cr);

    // The yellow binding across the top, with its row of holes.
    const double bindingHeight = 17;
    cairo_pattern_t* binding = cairo_pattern_create_linear(0, 0, 0, bindingHeight);
    cairo_pattern_add_color_stop_rgb(binding, 0, 1.0, 0.87, 0.34);
    cairo_pattern_add_color_stop_rgb(binding, 1, 0.98, 0.76, 0.14);
    cairo_rectangle(cr, 0, 0, kSide, bindingHeight);
    cairo_set_source(cr, binding);
    cairo_fill(cr);
    cairo_pattern_destroy(binding);
    cairo_set_source_rgba(cr, 0.45, 0.33, 0.05, 0.55);
    for (double x = 9; x < kSide - 4; x += 7) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, bindingHeight - 4.5, 1.4, 0, 2 * M_PI);
    }
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.55, 0.42, 0.08, 0.5);
    cairo_rectangle(cr, 0, bindingHeight, kSide, 0.8);
    cairo_fill(cr);
}

// The icon's picture, clipped to the platform's rounded square.
bool draw(const std::filesystem::path& file, void (*picture)(cairo_t*)) {
    return kt8::artwork::writeDrawing(file, kSide, kScale, [&](cairo_t* cr) {
        roundedSquare(cr);
        cairo_clip(cr);
        picture(cr);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kt8-draw-app-icons SHARE_FOLDER\n";
        return 2;
    }
    const std::filesystem::path share = argv[1];
    struct Icon {
        const char* bundle;
        void (*draw)(cairo_t*);
    };
    const Icon icons[] = {{"Keytint8Settings.app", settingsIcon}, {"Notes.app", notesIcon}};
    for (const Icon& icon : icons) {
        const std::filesystem::path folder = share / icon.bundle;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !draw(folder / "Icon@2x.png", icon.draw)) {
            std::cerr << "kt8-draw-app-icons: cannot write " << (folder / "Icon@2x.png") << "\n";
            return 1;
        }
    }
    return 0;
}
