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
    void setImage(UIImage* image) {
        image_ = image;
        shown_ = nullptr;
        setNeedsDisplay();
    }

    void drawContent(kt8::gfx::Canvas& canvas) const override;

private:
    // The picture as drawn: itself, or for a picture far larger than the view, a copy made once
    // so that moving, pinching or turning the view never resamples a whole photo. A picture
    // still in its file is reduced by area averaging to the view's pixels, in its stored
    // orientation, without ever being decoded whole; others are drawn upright at twice the
    // view's pixel size.
    const UIImage* shownImage(CGFloat deviceScale) const;

    Ref<UIImage> image_;
    mutable Ref<UIImage> shown_;
};
