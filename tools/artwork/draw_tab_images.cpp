// Draws the settings app's four tab pictures, at 1x and 2x: a colour tab (three overlapping paint
// drops) and a picture tab (a framed landscape). The "xz_" pictures are the quiet outline shown
// for a tab at rest, the "wxz_" ones the filled form shown for the selected tab.
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/artwork/DrawingFile.h"

namespace {

constexpr double kSide = 30;  // points

void colourTab(cairo_t* cr, bool filled) {
    const double centres[3][2] = {{11, 11}, {19, 11}, {15, 18}};
    const double tints[3][3] = {{0.95, 0.26, 0.21}, {0.30, 0.69, 0.31}, {0.13, 0.59, 0.95}};
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, centres[i][0], centres[i][1], 7, 0, 2 * M_PI);
        if (filled) {
            cairo_set_source_rgba(cr, tints[i][0], tints[i][1], tints[i][2], 0.85);
            cairo_fill(cr);
        } else {
            cairo_set_source_rgba(cr, 0.55, 0.55, 0.57, 1);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    }
}

void pictureTab(cairo_t* cr, bool filled) {
    const double grey[3] = {0.55, 0.55, 0.57};
    const double blue[3] = {0.0, 0.48, 1.0};
    const double* ink = filled ? blue : grey;
    cairo_set_source_rgb(cr, ink[0], ink[1], ink[2]);
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, 3.75, 6.75, 22.5, 16.5);
    if (filled) cairo_fill_preserve(cr);
    cairo_stroke(cr);
    // Mountains and a sun, cut out of the filled frame or drawn in the outline's ink.
    if (filled) cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 6, 21);
    cairo_line_to(cr, 12, 13);
    cairo_line_to(cr, 16, 18);
    cairo_line_to(cr, 19, 15);
    cairo_line_to(cr, 24, 21);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 20, 10.5, 2, 0, 2 * M_PI);
    cairo_fill(cr);
}

bool draw(const std::filesystem::path& file, int scale, void (*picture)(cairo_t*, bool), bool filled) {
    return kt8::artwork::writeDrawing(file, kSide, scale, [&](cairo_t* cr) { picture(cr, filled); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kt8-draw-tab-images FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    struct Picture {
        const char* name;
        void (*draw)(cairo_t*, bool);
        bool filled;
    };
    const Picture pictures[] = {{"xz_tsb", colourTab, false},
                                {"wxz_tsb", colourTab, true},
                                {"xz_pic", pictureTab, false},
                                {"wxz_pic", pictureTab, true}};
    for (const Picture& p : pictures) {
        for (int scale : {1, 2}) {
            const std::string name = std::string(p.name) + (scale == 2 ? "@2x" : "") + ".png";
            if (!draw(folder / name, scale, p.draw, p.filled)) {
                std::cerr << "kt8-draw-tab-images: cannot write " << (folder / name) << "\n";
                return 1;
            }
        }
    }
    return 0;
}
