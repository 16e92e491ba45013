#pragma once
// Pictures: pixels that never change once made. A picture either holds a bitmap, or is a
// bitmap drawn onto a cleared canvas through a map, kept as that recipe and drawn only where
// and when its pixels are wanted. Saving a framed photo turns it upright, turns it by the
// person's twist onto a larger canvas and keeps a part of that; as recipes, the upright turn
// and the cut cost nothing, and only the rows kept are drawn, a few at a time, as they are
// written out. A picture may also still be in its file, decoded when its pixels are first
// wanted. Nothing about the result depends on when it is drawn.
#include <memory>
#include <mutex>
#include <optional>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/picture_file.h"

namespace kt8::gfx {

class Picture;
using PictureRef = std::shared_ptr<const Picture>;

class Picture {
public:
    // Nothing for no bitmap.
    static PictureRef holding(std::shared_ptr<const Bitmap> pixels);
    static PictureRef holding(Bitmap&& pixels);
    // The picture in `file` (or nothing), decoded when its pixels are first wanted.
    static PictureRef inFile(std::shared_ptr<const PictureFile> file);
    // `source` (or nothing) drawn source-over, through `sourceToCanvas` (pixel spaces, y down),
    // onto a canvas of `width` by `height` that starts transparent black. An opaque canvas
    // starts black and every pixel of it ends opaque. Nothing for a size a bitmap may not have.
    static PictureRef drawing(PictureRef source, const AffineTransform& sourceToCanvas, int width, int height,
                              bool opaque);
    // The part of `whole` at (x, y), `width` by `height` pixels; nothing unless it is non-empty
    // and wholly inside. Held pixels are shared, not copied.
    static PictureRef region(const PictureRef& whole, int x, int y, int width, int height);

    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // A canvas nothing was drawn onto.
    bool isBlank() const { return blank_; }
    // All the pixels: those held, or the drawing drawn (or the file decoded) at the first call
    // and kept. Nothing when the memory cannot be had or the file turns out damaged.
    std::shared_ptr<const Bitmap> pixels() const;
    // Whether the picture is in a file of which nothing has been decoded yet.
    bool isStillInFile() const;
    // The picture made `width` by `height` (no larger than it either way) by area averaging;
    // a picture still in its file is read straight into that size, never decoded whole.
    std::shared_ptr<const Bitmap> reduced(int width, int height) const;
    // The pixels when they are held or already drawn, without drawing anything.
    std::shared_ptr<const Bitmap> pixelsAtHand() const;
    // Rows [top, top + into.height()) into `into`, which is at most as wide as the picture and
    // whose rows lie inside it, replacing what was there. False when a file under the picture
    // turns out damaged (or memory runs out), and what `into` holds then is not the picture.
    bool drawRows(Bitmap& into, int top) const;
    // Composites the picture onto `target` through `map` (the picture's pixel space into the
    // target's), as drawBitmapMapped does with its pixels; false as for drawRows.
    bool drawOnto(Bitmap& target, const AffineTransform& map) const;

private:
    Picture(int width, int height, bool opaque, PictureRef source, const AffineTransform& sourceToCanvas);
    struct Made {
        std::shared_ptr<const Bitmap> pixels;
        PictureRef source;
    };
    // The pixels if they are made, else the source to make them from (as it is let go once
    // they are made). A file is decoded now.
    Made madeSoFar() const;
    // Decodes the file, if there is one and it is not decoded yet; with `drawn_` held.
    void decodeFileLocked() const;
    // Rows [top, top + into.height()) of the recipe drawn from `source`.
    bool drawRecipe(Bitmap& into, int top, const PictureRef& source) const;

    int width_, height_;
    bool opaque_;
    bool blank_;
    // How many recipes lie under this one: none for held pixels or a blank canvas.
    int depth_ = 0;
    // A drawing's recipe, until its pixels are made; no source means a blank canvas.
    mutable PictureRef source_;
    AffineTransform sourceToCanvas_;
    // Set when the source fills a transparent canvas exactly through a whole-pixel turn: the
    // canvas then holds the source's pixels moved, and drawing it anywhere is drawing the
    // source through the turn and on, without the canvas ever being made.
    std::optional<AffineTransform> fillingTurn_;
    // The file of a picture loaded from one; kept once decoded, for reductions of it.
    std::shared_ptr<const PictureFile> file_;
    mutable std::mutex drawn_;
    mutable std::shared_ptr<const Bitmap> pixels_;
};

// Every pixel's alpha made full, as an opaque canvas's pixels are whatever was drawn.
void makeOpaque(Bitmap& pixels);

}  // namespace kt8::gfx
