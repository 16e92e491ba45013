#pragma once
// A view larger inside than out: its children lie on content of `contentSize`, and the part shown
// starts at `contentOffset`, which is simply the origin of the view's bounds. One finger dragged
// across it moves the content with the finger; a front end's wheel moves it through `scrollBy`.
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIView.h"

class UIScrollView : public UIView {
    KT8_OBJC_CLASS(UIScrollView)
public:
    UIScrollView();
    UIScrollView* initWithFrame(CGRect frame) { return static_cast<UIScrollView*>(UIView::initWithFrame(frame)); }

    CGSize contentSize() const { return contentSize_; }
    // A size that is negative or not a number counts as none; the offset stays within the new content.
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    // Kept between the content's top-left corner and the farthest offset that still fills the
    // view; content no larger than the view does not move. A coordinate that is not a number
    // leaves that coordinate as it was.
    void setContentOffset(CGPoint offset);
    // Moves the content by `delta` as far as it goes; answers whether it moved at all.
    bool scrollBy(CGPoint delta);

    UIPanGestureRecognizer* panGestureRecognizer() const { return pan_.get(); }
    // The pan's action ("handlePan:").
    void handlePan(id sender);

    // A view whose size changed keeps its offset within the content.
    void layoutSubviews() override;

private:
    Ref<UIPanGestureRecognizer> pan_;
    CGSize contentSize_;
    CGPoint panStartOffset_;  // where the content was when the finger began to drag it
};
