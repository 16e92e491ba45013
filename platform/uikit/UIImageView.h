#pragma once
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

// Shows a picture fitted to its bounds by the view's content mode: stretched to them unless told
// otherwise.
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
        setNeedsDisplay();  // the old picture may have covered more
        image_ = image;
        shown_ = nullptr;
        setNeedsDisplay();
    }

    void drawContent(kt8::gfx::Canvas& canvas) const override;
    // Filled in its proportions, the picture reaches past the bounds unless they clip it.
    CGRect paintedBounds() const override;

private:
    // Where the picture lies in the bounds' coordinates, by the content mode.
    CGRect pictureFrame() const;
    // The picture as drawn: itself, or for a picture far larger than the view, a copy made once
    // so that moving, pinching or turning the view never resamples a whole photo. A picture
    // still in its file is reduced by area averaging to the pixels it covers, in its stored
    // orientation, without ever being decoded whole; others are drawn upright at twice that
    // pixel size.
    const UIImage* shownImage(CGFloat deviceScale) const;

    Ref<UIImage> image_;
    mutable Ref<UIImage> shown_;
};
