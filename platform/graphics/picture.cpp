/*
 * Builds pictures from held pixels, a file or a recipe, and puts off making pixels until a call
 * needs them. pixels() makes the whole canvas once and keeps it; drawRows and drawOnto copy or
 * draw kept pixels when there are some, and otherwise work from the source where they can, joining
 * its map to the caller's. What changes after a picture is built, pixels_ and source_, is guarded
 * by drawn_, and a recipe's source is let go under the same lock that stores its pixels.
 */
#include "platform/graphics/picture.h"

#include <cstring>

#include "platform/graphics/area_reduction.h"
#include "platform/graphics/bitmap_draw.h"
#include "platform/graphics/pixel_turn.h"

namespace kt8::gfx {

namespace {

// Recipes are kept only so deep. A program that keeps drawing its last picture into a new one
// gets its pictures made as it goes, rather than a chain that would one day be made all at once,
// one nested call per picture.
constexpr int kDeepestRecipe = 8;

// Brings canvas row `rows` to row 0 of the target: with 64, canvas row 70 lands on row 6.
AffineTransform shiftedUp(const AffineTransform& map, int rows) { return then(map, {1, 0, 0, 1, 0, -double(rows)}); }

// The whole-pixel turn that takes a `sourceWidth` by `sourceHeight` bitmap exactly onto a
// `width` by `height` canvas, if `map` is one.
std::optional<AffineTransform> fillingTurnOf(const AffineTransform& map, int sourceWidth, int sourceHeight, int width,
                                             int height) {
    const std::optional<AffineTransform> turn = wholePixelTurn(map);
    if (!turn) return std::nullopt;
    const double x0 = turn->tx, y0 = turn->ty;
    // The source's far corner, mapped; with the mapped origin it spans the area covered. A 200 by
    // 100 source under x' = 100 - y, y' = x has its corners at (100, 0) and (0, 200), so it fills
    // a canvas of 100 by 200.
    const double x1 = turn->a * sourceWidth + turn->c * sourceHeight + turn->tx;
    const double y1 = turn->b * sourceWidth + turn->d * sourceHeight + turn->ty;
    const bool fills =
        std::min(x0, x1) == 0 && std::max(x0, x1) == width && std::min(y0, y1) == 0 && std::max(y0, y1) == height;
    return fills ? turn : std::nullopt;
}

}  // namespace

Picture::Picture(int width, int height, bool opaque, PictureRef source, const AffineTransform& sourceToCanvas)
    : width_(width), height_(height), opaque_(opaque), blank_(!source), source_(std::move(source)),
      sourceToCanvas_(sourceToCanvas) {
    // Opaque canvases are left out: drawing the source directly in their place would skip the step
    // that makes every pixel opaque.
    if (source_ && !opaque_)
        fillingTurn_ = fillingTurnOf(sourceToCanvas_, source_->width(), source_->height(), width_, height_);
}

PictureRef Picture::holding(std::shared_ptr<const Bitmap> pixels) {
    if (!pixels) return nullptr;
    std::shared_ptr<Picture> picture(new Picture(pixels->width(), pixels->height(), false, nullptr, {}));
    // The constructor takes a picture without a source for blank, so this is put right here.
    picture->blank_ = false;
    picture->pixels_ = std::move(pixels);
    return picture;
}

PictureRef Picture::holding(Bitmap&& pixels) { return holding(std::make_shared<const Bitmap>(std::move(pixels))); }

PictureRef Picture::inFile(std::shared_ptr<const PictureFile> file) {
    if (!file) return nullptr;
    std::shared_ptr<Picture> picture(new Picture(file->width(), file->height(), false, nullptr, {}));
    picture->blank_ = false;
    picture->file_ = std::move(file);
    return picture;
}

PictureRef Picture::drawing(PictureRef source, const AffineTransform& sourceToCanvas, int width, int height,
                            bool opaque) {
    if (!Bitmap::sizeIsAllowed(width, height)) return nullptr;
    // A source already at depth 8 is made now and replaced by a picture that holds its pixels, at
    // depth 0. The new drawing then has depth 1, so no recipe gets deeper than 8.
    if (source && source->depth_ >= kDeepestRecipe) source = holding(source->pixels());
    std::shared_ptr<Picture> picture(new Picture(width, height, opaque, std::move(source), sourceToCanvas));
    if (picture->source_) picture->depth_ = picture->source_->depth_ + 1;
    return picture;
}

PictureRef Picture::region(const PictureRef& whole, int x, int y, int width, int height) {
    if (!whole || width <= 0 || height <= 0 || x < 0 || y < 0 || x > whole->width_ - width ||
        y > whole->height_ - height)
        return nullptr;
    // Pixels and source are taken under one lock. Read separately, the pixels could be found
    // missing and the source then already let go, and the part would come out blank.
    const auto [held, source] = whole->madeSoFar();
    if (held) return holding(Bitmap::sharedRegion(held, x, y, width, height));
    // A file that turned out damaged has no part to give.
    if (whole->file_) return nullptr;
    // The part is drawn from the whole's own source, so it lies no deeper than the whole. Its map
    // is moved so that (x, y) becomes (0, 0): a source placed at 5 across, cut at x = 100, now
    // starts at -95.
    return drawing(source, then(whole->sourceToCanvas_, {1, 0, 0, 1, -double(x), -double(y)}), width, height,
                   whole->opaque_);
}

std::shared_ptr<const Bitmap> Picture::pixelsAtHand() const {
    // This can wait for a drawing under way on another thread, since pixels() holds the lock until
    // it is done.
    const std::lock_guard lock(drawn_);
    return pixels_;
}

void Picture::decodeFileLocked() const {
    if (file_ && !pixels_) pixels_ = file_->decodeWhole();
}

Picture::Made Picture::madeSoFar() const {
    const std::lock_guard lock(drawn_);
    decodeFileLocked();
    return {pixels_, source_};
}

bool Picture::isStillInFile() const {
    const std::lock_guard lock(drawn_);
    return file_ && !pixels_;
}

std::shared_ptr<const Bitmap> Picture::reduced(int width, int height) const {
    if (isStillInFile()) return file_->decodeReduced(width, height);
    const std::shared_ptr<const Bitmap> all = pixels();
    if (!all) return nullptr;
    std::optional<Bitmap> smaller = reduceByAreaAveraging(*all, width, height);
    return smaller ? std::make_shared<const Bitmap>(std::move(*smaller)) : nullptr;
}

std::shared_ptr<const Bitmap> Picture::pixels() const {
    // Held through the drawing, so a second caller waits and gets the same bitmap. Locks of the
    // sources are taken inside this one; a source exists before any drawing of it, so they nest in
    // one direction.
    const std::lock_guard lock(drawn_);
    decodeFileLocked();
    if (!pixels_ && !file_) {
        std::optional<Bitmap> canvas = Bitmap::create(width_, height_);
        if (!canvas) return nullptr;
        // On failure source_ stays in place, so a later call can try again.
        if (!drawRecipe(*canvas, 0, source_)) return nullptr;
        pixels_ = std::make_shared<const Bitmap>(std::move(*canvas));
        // The pixels are all that is needed from now on; the source may be large.
        source_ = nullptr;
    }
    return pixels_;
}

bool Picture::drawRows(Bitmap& into, int top) const {
    const std::size_t rowBytes = static_cast<std::size_t>(into.width()) * 4;
    const auto [held, source] = madeSoFar();
    if (held) {
        for (int row = 0; row < into.height(); ++row)
            std::memcpy(into.argbRow(row), held->argbRow(top + row), rowBytes);
        return true;
    }
    // A file without pixels at this point failed to decode, and it has no recipe to fall back on.
    return !file_ && drawRecipe(into, top, source);
}

bool Picture::drawRecipe(Bitmap& into, int top, const PictureRef& source) const {
    const std::size_t rowBytes = static_cast<std::size_t>(into.width()) * 4;
    // `into` may still hold earlier rows, and the source is drawn over what is there, so it must
    // be cleared first.
    for (int row = 0; row < into.height(); ++row) std::memset(into.argbRow(row), 0, rowBytes);
    if (source && !source->drawOnto(into, shiftedUp(sourceToCanvas_, top))) return false;
    if (opaque_) makeOpaque(into);
    return true;
}

bool Picture::drawOnto(Bitmap& target, const AffineTransform& map) const {
    const auto [held, source] = madeSoFar();
    // The source is present here: a filling turn is set only along with one, and it is let go only
    // once pixels are held. The turn comes first in the joined map, then the caller's map.
    if (!held && fillingTurn_) return source->drawOnto(target, then(*fillingTurn_, map));
    const std::shared_ptr<const Bitmap> all = held ? held : pixels();
    if (all) drawBitmapMapped(target, *all, map);
    return all != nullptr;
}

void makeOpaque(Bitmap& pixels) {
    for (int row = 0; row < pixels.height(); ++row) {
        std::uint32_t* words = pixels.argbRow(row);
        // Only the alpha byte changes, so a cleared pixel, 0x00000000, becomes opaque black,
        // 0xFF000000.
        for (int column = 0; column < pixels.width(); ++column) words[column] |= 0xFF000000u;
    }
}

}  // namespace kt8::gfx
