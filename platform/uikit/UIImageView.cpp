#include "platform/uikit/UIImageView.h"

#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/uikit/ImageDrawing.h"
#include "platform/uikit/UIKitBridge.h"

KT8_OBJC_CLASS_IMPL(UIImageView, UIView)

UIImageView* UIImageView::initWithImage(UIImage* image) {
    const CGSize size = image ? image->size() : CGSizeZero;
    initWithFrame(CGRectMake(0, 0, size.width, size.height));
    image_ = image;
    return this;
}

const UIImage* UIImageView::shownImage(CGFloat deviceScale) const {
    if (!image_ || !image_->CGImage()) return nullptr;
    const CGSize size = bounds().size;
    const long width = std::lround(double(size.width * deviceScale * 2));
    const long height = std::lround(double(size.height * deviceScale * 2));
    const double stored = double(image_->CGImage()->width()) * double(image_->CGImage()->height());
    if (width <= 0 || height <= 0 || stored <= 4.0 * double(width) * double(height)) return image_.get();
    if (shown_ && shown_->CGImage()->width() == width && shown_->CGImage()->height() == height) return shown_.get();
    auto pixels = kt8::gfx::Bitmap::create(width, height);
    if (!pixels) return image_.get();
    {
        auto canvas = kt8::gfx::Canvas::create(*pixels);
        if (!canvas) return image_.get();
        kt8::drawImageUpright(*canvas, image_.get(), CGRectMake(0, 0, CGFloat(width), CGFloat(height)));
    }
    shown_ = UIImage::imageWithCGImage(kt8::gfx::Picture::holding(std::move(*pixels)));
    return shown_.get();
}

void UIImageView::drawContent(kt8::gfx::Canvas& canvas) const {
    UIView::drawContent(canvas);
    kt8::drawImageUpright(canvas, shownImage(CGFloat(canvas.deviceScale())), bounds());
}
