#include "platform/uikit/UIImageView.h"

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

void UIImageView::drawContent(kt8::gfx::Canvas& canvas) const {
    UIView::drawContent(canvas);
    kt8::drawImageUpright(canvas, image_.get(), bounds());
}
