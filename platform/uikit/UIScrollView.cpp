#include "platform/uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/methods.h"

KT8_OBJC_CLASS_IMPL(UIScrollView, UIView)
KT8_OBJC_METHOD(UIScrollView, handlePan, "handlePan:")

namespace {

CGFloat clampedCoordinate(CGFloat wanted, CGFloat current, CGFloat content, CGFloat shown) {
    if (!std::isfinite(wanted)) return current;
    return std::clamp<CGFloat>(wanted, 0, std::max<CGFloat>(0, content - shown));
}

CGFloat lengthOrNone(CGFloat length) { return std::isfinite(length) ? std::max<CGFloat>(0, length) : 0; }

}  // namespace

UIScrollView::UIScrollView() : pan_(adopt(UIPanGestureRecognizer::alloc())) {
    // Content outside the shown part must neither draw over neighbours nor take their touches.
    setClipsToBounds(YES);
    pan_->initWithTarget(this, sel_registerName("handlePan:"));
    // A second finger belongs to some other gesture, such as a pinch on the content.
    pan_->setMaximumNumberOfTouches(1);
    addGestureRecognizer(pan_.get());
}

void UIScrollView::setContentSize(CGSize size) {
    contentSize_ = CGSizeMake(lengthOrNone(size.width), lengthOrNone(size.height));
    setContentOffset(contentOffset());
}

void UIScrollView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    b.origin = CGPointMake(clampedCoordinate(offset.x, b.origin.x, contentSize_.width, b.size.width),
                           clampedCoordinate(offset.y, b.origin.y, contentSize_.height, b.size.height));
    setBounds(b);
}

bool UIScrollView::scrollBy(CGPoint delta) {
    const CGPoint before = contentOffset();
    setContentOffset(CGPointMake(before.x + delta.x, before.y + delta.y));
    return !(contentOffset() == before);
}

void UIScrollView::handlePan(id) {
    switch (pan_->state()) {
    case UIGestureRecognizerStateBegan: panStartOffset_ = contentOffset(); [[fallthrough]];
    case UIGestureRecognizerStateChanged:
    case UIGestureRecognizerStateEnded: {
        // The content point that was under the finger stays under it, as far as the content reaches.
        const CGPoint moved = pan_->translationInView(this);
        setContentOffset(CGPointMake(panStartOffset_.x - moved.x, panStartOffset_.y - moved.y));
        break;
    }
    default: break;  // a cancelled drag leaves the content where it got to
    }
}

void UIScrollView::layoutSubviews() {
    UIView::layoutSubviews();
    setContentOffset(contentOffset());
}
