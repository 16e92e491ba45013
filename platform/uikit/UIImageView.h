#pragma once
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

// Shows a picture scaled to fill its bounds.
class UIImageView : public UIView {
    KT8_OBJC_CLASS(UIImageView)
public:
    UIImageView() { setUserInteractionEnabled(NO); }
    UIImageView* initWithFrame(CGRect frame) {
        UIView::initWithFrame(frame);
        return this;
    }
    // Framed to the picture's size; a view without a picture shows nothing.
    UIImageView* initWithImage(UIImage* image);
    UIImage* image() const { return image_.get(); }
    void setImage(UIImage* image) { image_ = image; }

    void drawContent(kt8::gfx::Canvas& canvas) const override;

private:
    Ref<UIImage> image_;
};
