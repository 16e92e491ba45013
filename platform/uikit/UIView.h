#pragma once
// Views: center, bounds and transform are the truth; the frame is the axis-aligned box around
// the transformed bounds. Later children are drawn above earlier ones.
#include <cstdint>
#include <vector>

#include "platform/cg/CGGeometry.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIResponder.h"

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

// How a view that shows content of its own (a picture) fits it to its bounds.
enum UIViewContentMode : NSInteger {
    UIViewContentModeScaleToFill = 0,      // stretched to the bounds
    UIViewContentModeScaleAspectFit = 1,   // whole, in its proportions, centred
    UIViewContentModeScaleAspectFill = 2,  // covering the bounds, in its proportions, centred
};

// What a view is to assistive tools and scripts, beyond its label.
using UIAccessibilityTraits = std::uint64_t;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitNone = 0;
// A control whose value a finger moves along it: a slider.
inline constexpr UIAccessibilityTraits UIAccessibilityTraitAdjustable = 1 << 12;

class UIWindow;

class UIView : public UIResponder {
    KT8_OBJC_CLASS(UIView)
public:
    UIView();
    ~UIView() override;

    UIView* init() { return initWithFrame(CGRectZero); }
    UIView* initWithFrame(CGRect frame);

    CGRect frame() const;
    void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center);
    CGAffineTransform transform() const { return transform_; }
    void setTransform(CGAffineTransform transform);

    UIColor* backgroundColor() const { return backgroundColor_.get(); }
    void setBackgroundColor(UIColor* color);
    NSUInteger autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(NSUInteger mask) { autoresizingMask_ = mask; }
    BOOL clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(BOOL clips);
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode);
    BOOL isHidden() const { return hidden_; }
    void setHidden(BOOL hidden);
    CGFloat alpha() const { return alpha_; }
    void setAlpha(CGFloat alpha);
    BOOL isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(BOOL enabled) { userInteractionEnabled_ = enabled; }
    NSInteger tag() const { return tag_; }
    void setTag(NSInteger tag) { tag_ = tag; }
    // How scripts, tests and assistive tools name the view.
    NSString* accessibilityLabel() const { return accessibilityLabel_.get(); }
    void setAccessibilityLabel(NSString* label) { accessibilityLabel_ = label; }
    UIAccessibilityTraits accessibilityTraits() const { return accessibilityTraits_; }
    void setAccessibilityTraits(UIAccessibilityTraits traits) { accessibilityTraits_ = traits; }
    CALayer* layer() const { return layer_.get(); }

    UIView* superview() const { return superview_; }
    const std::vector<Ref<UIView>>& subviews() const { return subviews_; }
    // The child goes above all existing children; the parent keeps it alive.
    void addSubview(UIView* view);
    void removeFromSuperview();
    void insertSubview(UIView* view, NSUInteger index);
    void bringSubviewToFront(UIView* view);
    UIWindow* window() const;
    bool isDescendantOfView(const UIView* view) const;

    // The view keeps its recognisers; each watches the touches that begin on this view.
    void addGestureRecognizer(UIGestureRecognizer* recognizer);
    void removeGestureRecognizer(UIGestureRecognizer* recognizer);
    const std::vector<Ref<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // The deepest visible, interactive view under `point` (in this view's coordinates), later
    // children first; a transform that cannot be inverted simply misses.
    virtual UIView* hitTest(CGPoint point, UIEvent* event);
    virtual bool pointInside(CGPoint point, UIEvent* event) const;
    CGPoint convertPoint(CGPoint point, const UIView* toView) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* fromView) const;
    CGPoint convertPointFromWindow(CGPoint windowPoint) const;
    CGRect convertRect(CGRect rect, const UIView* toView) const;
    // Maps this view's bounds coordinates to its window's (or its topmost ancestor's).
    CGAffineTransform transformToWindow() const;

    // Layout: `layoutSubviews` runs before the next drawing after `setNeedsLayout`.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();

    // The next responder: the view controller whose view this is, else the superview.
    UIResponder* nextResponder() const override;

    // Drawing: what the view shows is drawn again, at the next frame, where it is marked. A view
    // whose looks depend on its own state marks itself when that state changes; changes of
    // geometry, visibility, order and background mark what they cover and uncover by themselves.
    void setNeedsDisplay() const { setNeedsDisplayInRect(paintedBounds()); }
    void setNeedsDisplayInRect(CGRect rect) const;

    // Draws what the view shows of its own into the current context (UIGraphicsGetCurrentContext),
    // in its bounds coordinates, over its background and under its children; nothing by default.
    virtual void drawRect(CGRect) const {}

protected:
    // The renderer calls these (UIView+Private.h); the platform's own views override them.
    // Paints what this view itself shows, in its own bounds coordinates, below its children: by
    // default its background colour, then what drawRect draws.
    virtual void drawContent(kt8::gfx::Canvas& canvas) const;
    // Paints above the children (a control's focus ring, a scroll indicator); nothing by default.
    virtual void drawOverlay(kt8::gfx::Canvas&) const {}
    // Where drawContent and drawOverlay may paint, in bounds coordinates: the bounds, unless a
    // view paints beyond them (a bar running up behind the status bar).
    virtual CGRect paintedBounds() const { return bounds_; }

    UIWindow* windowForFirstResponder() const override { return window(); }

private:
    // What controllers and the renderer do with a view: UIView+Private.h.
    friend struct UIViewPrivate;
    // The transform that maps this view's bounds coordinates into its superview's coordinates.
    CGAffineTransform transformToSuperview() const;
    void resizeSubviews(CGSize oldSize);
    // What the view and its children may paint, in this view's bounds coordinates.
    CGRect extent() const;
    // Marks all the view and its children cover: before a change, what it uncovers; after, what
    // it covers.
    void setExtentNeedsDisplay() const;
    void resizeWithSuperviewSizeChange(CGSize oldSize, CGSize newSize);

    CGPoint center_;
    CGRect bounds_;
    CGAffineTransform transform_;
    Ref<UIColor> backgroundColor_;
    NSUInteger autoresizingMask_ = UIViewAutoresizingNone;
    BOOL clipsToBounds_ = NO;
    UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
    BOOL hidden_ = NO;
    BOOL userInteractionEnabled_ = YES;
    CGFloat alpha_ = 1;
    NSInteger tag_ = 0;
    bool needsLayout_ = true;
    Ref<NSString> accessibilityLabel_;
    UIAccessibilityTraits accessibilityTraits_ = UIAccessibilityTraitNone;
    Ref<CALayer> layer_;
    UIView* superview_ = nullptr;            // not owning: the parent owns its children
    UIResponder* viewController_ = nullptr;  // not owning: the controller owns its view
    std::vector<Ref<UIView>> subviews_;
    std::vector<Ref<UIGestureRecognizer>> recognizers_;
};
