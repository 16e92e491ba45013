#pragma once
// Views: center, bounds and transform are the truth; the frame is the axis-aligned box around
// the transformed bounds. Later children are drawn above earlier ones.
#include <vector>

#include "platform/cg/CGGeometry.h"
#include "platform/uikit/UIColor.h"

namespace kt8::gfx {
class Canvas;
}

enum UIViewAutoresizing : NSUInteger {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

class UIView : public NSObject {
    KT8_OBJC_CLASS(UIView)
public:
    ~UIView() override;

    UIView* init() { return initWithFrame(CGRectZero); }
    UIView* initWithFrame(CGRect frame);

    CGRect frame() const;
    void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center) { center_ = center; }
    CGAffineTransform transform() const { return transform_; }
    void setTransform(CGAffineTransform transform) { transform_ = transform; }

    UIColor* backgroundColor() const { return backgroundColor_.get(); }
    void setBackgroundColor(UIColor* color) { backgroundColor_ = color; }
    NSUInteger autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(NSUInteger mask) { autoresizingMask_ = mask; }
    BOOL clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(BOOL clips) { clipsToBounds_ = clips; }
    BOOL isHidden() const { return hidden_; }
    void setHidden(BOOL hidden) { hidden_ = hidden; }

    UIView* superview() const { return superview_; }
    const std::vector<Ref<UIView>>& subviews() const { return subviews_; }
    // The child goes above all existing children; the parent keeps it alive.
    void addSubview(UIView* view);
    void removeFromSuperview();

    // The transform that maps this view's bounds coordinates into its superview's coordinates.
    CGAffineTransform transformToSuperview() const;

    // Paints what this view itself shows, in its own bounds coordinates, below its children.
    virtual void drawContent(kt8::gfx::Canvas& canvas) const;

protected:
    void resizeSubviews(CGSize oldSize);
    void resizeWithSuperviewSizeChange(CGSize oldSize, CGSize newSize);

private:
    CGPoint center_;
    CGRect bounds_;
    CGAffineTransform transform_;
    Ref<UIColor> backgroundColor_;
    NSUInteger autoresizingMask_ = UIViewAutoresizingNone;
    BOOL clipsToBounds_ = NO;
    BOOL hidden_ = NO;
    UIView* superview_ = nullptr;  // not owning: the parent owns its children
    std::vector<Ref<UIView>> subviews_;
};
