/*
 * Places a picture in the view's bounds by content mode and draws it, going through a smaller copy
 * when the stored bitmap is much larger than needed. Drawing asks pictureFrame for the place and
 * shownImage for the pixels. The copy is cached in shown_ and is recognised by its pixel size
 * alone, so whatever changes the picture must also clear shown_.
 */
#include "platform/uikit/UIImageView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/uikit/ImageDrawing.h"
#include "platform/uikit/UIKitBridge.h"

KT8_OBJC_CLASS_IMPL(UIImageView, UIView)

UIImageView* UIImageView::initWithImage(UIImage* image) {
    const CGSize size = image ? image->size() : CGSizeZero;
    initWithFrame(CGRectMake(0, 0, size.width, size.height));
    image_ = image;
    return this;
}

namespace {

bool isSideways(UIImageOrientation orientation) {
    return orientation == UIImageOrientationLeft || orientation == UIImageOrientationRight ||
           orientation == UIImageOrientationLeftMirrored || orientation == UIImageOrientationRightMirrored;
}

bool hasSize(const UIImage* image, long width, long height) {
    return image && image->CGImage()->width() == width && image->CGImage()->height() == height;
}

}  // namespace

CGRect UIImageView::pictureFrame() const {
    const CGRect box = bounds();
    if (!image_ || contentMode() == UIViewContentModeScaleToFill) return box;
    const CGSize picture = image_->size();
    if (!(picture.width > 0 && picture.height > 0 && box.size.width > 0 && box.size.height > 0)) return box;
    // A 400 x 300 picture in a 100 x 100 box gives 0.25 across and 0.333 down. Fitting takes 0.25
    // and shows 100 x 75, starting 12.5 down; filling takes 0.333 and shows about 133 x 100,
    // starting about 16.7 left of the box.
    const CGFloat across = box.size.width / picture.width, down = box.size.height / picture.height;
    const CGFloat scale =
        contentMode() == UIViewContentModeScaleAspectFill ? std::max(across, down) : std::min(across, down);
    const CGSize shown = CGSizeMake(picture.width * scale, picture.height * scale);
    return CGRectMake(box.origin.x + (box.size.width - shown.width) / 2,
                      box.origin.y + (box.size.height - shown.height) / 2, shown.width, shown.height);
}

CGRect UIImageView::paintedBounds() const {
    return contentMode() == UIViewContentModeScaleAspectFill ? pictureFrame() : bounds();
}

const UIImage* UIImageView::shownImage(CGFloat deviceScale) const {
    if (!image_ || !image_->CGImage()) return nullptr;
    const CGImageRef& stored = image_->CGImage();
    const CGSize size = pictureFrame().size;
    const long width = std::lround(double(size.width * deviceScale)),
               height = std::lround(double(size.height * deviceScale));
    if (width <= 0 || height <= 0) return image_.get();
    // A picture still in its file and at least as large as the view is read straight into the
    // pixels the view covers.
    const bool sideways = isSideways(image_->imageOrientation());
    // The reduced copy keeps the stored orientation, so a sideways picture shown at 60 x 80 pixels
    // needs 80 x 60 stored ones.
    const long across = sideways ? height : width, down = sideways ? width : height;
    if (stored->isStillInFile() && across <= stored->width() && down <= stored->height()) {
        if (hasSize(shown_.get(), across, down)) return shown_.get();
        const auto reduced = stored->reduced(int(across), int(down));
        if (!reduced) return image_.get();
        shown_ = UIImage::imageWithCGImage(kt8::gfx::Picture::holding(reduced), 1, image_->imageOrientation());
        return shown_.get();
    }
    // Up to 16 times the shown pixels the picture is drawn as it is. A view covering 100 x 100
    // pixels copies only a picture of more than 160,000 pixels, and the copy is 200 x 200.
    if (double(stored->width()) * double(stored->height()) <= 16.0 * double(width) * double(height))
        return image_.get();
    if (hasSize(shown_.get(), width * 2, height * 2)) return shown_.get();
    auto pixels = kt8::gfx::Bitmap::create(width * 2, height * 2);
    if (!pixels) return image_.get();
    {
        // The canvas draws into the bitmap, so this block ends it before the bitmap is moved into
        // the picture.
        auto canvas = kt8::gfx::Canvas::create(*pixels);
        if (!canvas) return image_.get();
        kt8::drawImageUpright(*canvas, image_.get(), CGRectMake(0, 0, CGFloat(width * 2), CGFloat(height * 2)));
    }
    // The orientation was applied while drawing, so the copy is marked as up, the default.
    shown_ = UIImage::imageWithCGImage(kt8::gfx::Picture::holding(std::move(*pixels)));
    return shown_.get();
}

void UIImageView::drawContent(kt8::gfx::Canvas& canvas) const {
    UIView::drawContent(canvas);
    kt8::drawImageUpright(canvas, shownImage(CGFloat(canvas.deviceScale())), pictureFrame());
}
