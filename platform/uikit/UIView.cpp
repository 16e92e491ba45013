/*
 * Keeps the tree of views and their geometry, and from these answers hit tests, converts
 * coordinates, marks areas for drawing and runs layout. A view's place is stored as bounds, center
 * and transform; the frame is worked out from them, and transformToSuperview turns them into the
 * matrix that conversion, hit testing and marking share. The geometry setters mark the extent
 * before and after a change, and setNeedsDisplayInRect carries each mark to the window. A parent
 * owns its subviews, while a child's superview_ is a plain pointer that must be cleared by hand.
 */
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/canvas.h"
#include "platform/uikit/CALayer+Private.h"
#include "platform/uikit/UIGestureRecognizer+Private.h"
#include "platform/uikit/UIGraphics+Private.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitBridge.h"
#include "platform/uikit/UIWindow.h"

KT8_OBJC_CLASS_IMPL(UIView, UIResponder)

UIView::UIView() : layer_(adopt(CALayer::alloc())) { CALayerPrivate::setOwningView(layer_.get(), this); }

// The layer, the subviews and the recognizers may be held elsewhere and outlive this view, so
// their pointers back to it are cleared here.
UIView::~UIView() {
    CALayerPrivate::setOwningView(layer_.get(), nullptr);
    for (const Ref<UIView>& child : subviews_) child->superview_ = nullptr;
    for (const Ref<UIGestureRecognizer>& recognizer : recognizers_)
        UIGestureRecognizerPrivate::attachToView(recognizer.get(), nullptr);
}

UIView* UIView::initWithFrame(CGRect frame) {
    setFrame(frame);
    return this;
}

// Transforms a box centred on zero, then moves it to the center. Bounds of 100 by 40 centred at
// (60, 30) and turned a quarter give a frame of 40 by 100 at (40, -20).
CGRect UIView::frame() const {
    const CGRect local =
        CGRectMake(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height);
    CGRect box = CGRectApplyAffineTransform(local, transform_);
    box.origin.x += center_.x;
    box.origin.y += center_.y;
    return box;
}

// Negative sizes are turned positive first. A frame of 100 by 40 at (10, 20) sets the center to
// (60, 40) and the bounds' size to 100 by 40; the bounds' origin is kept, so a scrolled view stays
// scrolled.
void UIView::setFrame(CGRect frame) {
    frame = CGRectStandardize(frame);
    setCenter(CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2));
    // With a transform in place the frame is only a bounding box; the bounds keep their size.
    if (CGAffineTransformIsIdentity(transform_))
        setBounds(CGRectMake(bounds_.origin.x, bounds_.origin.y, frame.size.width, frame.size.height));
}

// Layout sets the same geometry again and again; only a change is drawn again.
void UIView::setCenter(CGPoint center) {
    if (center == center_) return;
    setExtentNeedsDisplay();
    center_ = center;
    setExtentNeedsDisplay();
}

void UIView::setBounds(CGRect bounds) {
    if (bounds == bounds_) return;
    setExtentNeedsDisplay();
    const CGSize oldSize = bounds_.size;
    bounds_ = bounds;
    // A change of origin alone, as in scrolling, moves the content without a layout. A new size
    // first moves the subviews by their autoresizing masks and then requests layout, so
    // layoutSubviews has the last word. Both come before the closing mark, which then covers the
    // subviews' new places.
    if (!(oldSize == bounds.size)) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
    setExtentNeedsDisplay();
}

void UIView::setTransform(CGAffineTransform transform) {
    if (transform == transform_) return;
    setExtentNeedsDisplay();
    transform_ = transform;
    setExtentNeedsDisplay();
}

void UIView::setBackgroundColor(UIColor* color) {
    if (color == backgroundColor_.get()) return;
    backgroundColor_ = color;
    setNeedsDisplay();
}

void UIView::setClipsToBounds(BOOL clips) {
    if (clips == clipsToBounds_) return;
    setExtentNeedsDisplay();
    clipsToBounds_ = clips;
}

void UIView::setContentMode(UIViewContentMode mode) {
    if (mode == contentMode_) return;
    // What the content covers may grow or shrink with the mode: both are marked.
    setNeedsDisplay();
    contentMode_ = mode;
    setNeedsDisplay();
}

void UIView::setHidden(BOOL hidden) {
    if (hidden == hidden_) return;
    // Marked while shown: a hidden view marks nothing.
    if (hidden) setExtentNeedsDisplay();
    hidden_ = hidden;
    if (!hidden) setExtentNeedsDisplay();
}

void UIView::setAlpha(CGFloat alpha) {
    if (alpha == alpha_) return;
    // One mark is enough, as opacity does not change the area covered.
    alpha_ = alpha;
    setExtentNeedsDisplay();
}

namespace {

// The box around both; a rectangle with no area (or the null one) adds nothing.
CGRect unite(CGRect a, CGRect b) {
    const auto hasArea = [](CGRect r) {
        // The null rectangle has an infinite origin, which would spoil the minimum and maximum
        // below. Boxes of 10 by 10 at (0, 0) and (20, 5) unite to 30 by 15 at (0, 0).
        return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && r.size.width > 0 && r.size.height > 0;
    };
    if (!hasArea(b)) return a;
    if (!hasArea(a)) return b;
    const CGFloat x0 = std::min(CGRectGetMinX(a), CGRectGetMinX(b)), y0 = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    const CGFloat x1 = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

// Subviews may reach outside their parent, so their extents are mapped into this view's
// coordinates and added, level by level. Clipping cuts the result to the bounds and spares the
// walk; hidden subviews add nothing.
CGRect UIView::extent() const {
    CGRect box = paintedBounds();
    if (clipsToBounds_) return CGRectIntersection(box, bounds_);
    for (const Ref<UIView>& child : subviews_)
        if (!child->hidden_)
            box = unite(box, CGRectApplyAffineTransform(child->extent(), child->transformToSuperview()));
    return box;
}

void UIView::setExtentNeedsDisplay() const {
    // The test comes first so that a view outside any window does not walk its whole subtree for
    // nothing.
    if (window()) setNeedsDisplayInRect(extent());
}

void UIView::setNeedsDisplayInRect(CGRect rect) const {
    // A hidden view anywhere up the chain means that nothing here is seen, so there is nothing to
    // draw again.
    for (const UIView* v = this; v; v = v->superview_)
        if (v->hidden_) return;
    if (UIWindow* w = window())
        UIApplication::sharedApplication()->setNeedsDisplayInRect(
            w, CGRectApplyAffineTransform(rect, transformToWindow()));
}

void UIView::addSubview(UIView* view) {
    if (!view || view == this) return;
    // The old parent may hold the last reference, and removal would then destroy the view before
    // it is added here. Adding a view already in this parent moves it to the front.
    Ref<UIView> keep(view);
    view->removeFromSuperview();
    view->superview_ = this;
    subviews_.push_back(keep);
    view->setExtentNeedsDisplay();
}

void UIView::removeFromSuperview() {
    if (!superview_) return;
    Ref<UIView> keep(this);  // the parent's reference may be the last one
    // Typing cannot go on into a view that leaves its window.
    if (UIWindow* w = window())
        if (auto* focused = dynamic_cast<UIView*>(w->firstResponder()); focused && focused->isDescendantOfView(this))
            focused->resignFirstResponder();
    // Must come before superview_ is cleared: afterwards the window can no longer be reached and
    // the vacated area would stay undrawn.
    setExtentNeedsDisplay();
    UIView* parent = std::exchange(superview_, nullptr);
    std::erase_if(parent->subviews_, [this](const Ref<UIView>& child) { return child.get() == this; });
}

void UIView::insertSubview(UIView* view, NSUInteger index) {
    if (!view || view == this) return;
    Ref<UIView> keep(view);
    view->removeFromSuperview();
    view->superview_ = this;
    // The index counts the list after the view has been taken out: moving A to index 2 in A, B, C
    // gives B, C, A. Larger indexes mean the end.
    subviews_.insert(subviews_.begin() + std::min<std::size_t>(index, subviews_.size()), keep);
    view->setExtentNeedsDisplay();
}

void UIView::bringSubviewToFront(UIView* view) {
    // The size still counts the view itself; insertSubview cuts it to the end once the view is
    // out.
    if (view && view->superview_ == this) insertSubview(view, static_cast<NSUInteger>(subviews_.size()));
}

UIWindow* UIView::window() const {
    const UIView* top = this;
    while (top->superview_) top = top->superview_;
    // Only a chain that ends in a window has one; a window answers itself, and a detached tree
    // answers null.
    return dynamic_cast<UIWindow*>(const_cast<UIView*>(top));
}

// A view counts as its own descendant, which removeFromSuperview needs when the focused view is
// the one leaving.
bool UIView::isDescendantOfView(const UIView* view) const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void UIView::addGestureRecognizer(UIGestureRecognizer* recognizer) {
    if (!recognizer) return;
    // A recognizer belongs to one view at a time, so it leaves its former view first.
    if (UIView* previous = recognizer->view()) previous->removeGestureRecognizer(recognizer);
    recognizers_.emplace_back(recognizer);
    UIGestureRecognizerPrivate::attachToView(recognizer, this);
}

void UIView::removeGestureRecognizer(UIGestureRecognizer* recognizer) {
    if (!recognizer || recognizer->view() != this) return;
    // Detached before the erase, which may release the last reference to it.
    UIGestureRecognizerPrivate::attachToView(recognizer, nullptr);
    std::erase_if(recognizers_, [&](const Ref<UIGestureRecognizer>& r) { return r.get() == recognizer; });
}

bool UIView::pointInside(CGPoint point, UIEvent*) const { return CGRectContainsPoint(bounds_, point); }

UIView* UIView::hitTest(CGPoint point, UIEvent* event) {
    // The view's own bounds are tested before any subview, so a subview's part outside them gets
    // no touches here.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01f || !pointInside(point, event)) return nullptr;
    // Later subviews lie in front, so the search runs from the back of the list and the first hit
    // wins. A subview collapsed by its transform, such as one scaled to zero, has no inverse to
    // map the point with and is skipped.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const CGAffineTransform toChild = (*it)->transformToSuperview();
        if (!CGAffineTransformIsInvertible(toChild)) continue;
        if (UIView* hit = (*it)->hitTest(CGPointApplyAffineTransform(point, CGAffineTransformInvert(toChild)), event))
            return hit;
    }
    return this;
}

// Joins the steps from this view upward and stops at the topmost view, whose own center and
// transform are not applied. The result is therefore in that view's bounds coordinates, which are
// the window's when there is one.
CGAffineTransform UIView::transformToWindow() const {
    CGAffineTransform t = CGAffineTransformIdentity;
    for (const UIView* v = this; v->superview_; v = v->superview_)
        t = CGAffineTransformConcat(t, v->transformToSuperview());
    return t;
}

CGPoint UIView::convertPointFromWindow(CGPoint windowPoint) const {
    const CGAffineTransform t = transformToWindow();
    if (!CGAffineTransformIsInvertible(t)) {
        const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
        return CGPointMake(nan, nan);  // a collapsed view has no point under any other
    }
    return CGPointApplyAffineTransform(windowPoint, CGAffineTransformInvert(t));
}

// A null view stands for the window's coordinates, here and in the two conversions below.
CGPoint UIView::convertPoint(CGPoint point, const UIView* toView) const {
    const CGPoint inWindow = CGPointApplyAffineTransform(point, transformToWindow());
    return toView ? toView->convertPointFromWindow(inWindow) : inWindow;
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* fromView) const {
    return convertPointFromWindow(fromView ? CGPointApplyAffineTransform(point, fromView->transformToWindow()) : point);
}

// The two transforms are joined before the rectangle is mapped. Mapping it to the window and then
// back would take a bounding box twice, which enlarges it when a view is rotated.
CGRect UIView::convertRect(CGRect rect, const UIView* toView) const {
    CGAffineTransform t = transformToWindow();
    if (toView) {
        const CGAffineTransform back = toView->transformToWindow();
        t = CGAffineTransformConcat(t, CGAffineTransformInvert(back));
    }
    return CGRectApplyAffineTransform(rect, t);
}

void UIView::setNeedsLayout() { needsLayout_ = true; }

void UIView::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the call, so a request made inside layoutSubviews stands for the next
        // pass; the tab bar asks for every pass this way.
        needsLayout_ = false;
        layoutSubviews();
    }
    // A copy, because a child's layout may add or remove subviews here during the loop. A view
    // lays itself out before its subviews, which then see their new sizes.
    const auto children = subviews_;
    for (const Ref<UIView>& child : children) child->layoutIfNeeded();
}

UIResponder* UIView::nextResponder() const {
    // A controller's root view passes events to its controller first rather than straight to its
    // superview.
    if (viewController_) return viewController_;
    return superview_;
}

// With bounds of 100 by 100 whose origin is (0, 50) and a center of (60, 60), the point (0, 50)
// first becomes (-50, -50) and then, with no transform, (10, 10).
CGAffineTransform UIView::transformToSuperview() const {
    // Bounds origin at the top-left, then about the center, then to the center's place.
    CGAffineTransform t = CGAffineTransformMakeTranslation(-bounds_.origin.x - bounds_.size.width / 2,
                                                           -bounds_.origin.y - bounds_.size.height / 2);
    t = CGAffineTransformConcat(t, transform_);
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(center_.x, center_.y));
}

void UIView::drawContent(kt8::gfx::Canvas& canvas) const {
    if (backgroundColor_) canvas.fillRect(kt8::toGfx(bounds_), kt8::toGfx(backgroundColor_.get()));
    // A named object lives to the end of the function, so the drawing context spans the drawRect
    // call. The background is already down, so drawRect paints over it.
    const kt8::ViewDrawingContext current(canvas);
    drawRect(bounds_);
}

void UIView::resizeSubviews(CGSize oldSize) {
    for (const Ref<UIView>& child : subviews_) child->resizeWithSuperviewSizeChange(oldSize, bounds_.size);
}

namespace {

// Shares the change of the parent's length among the flexible parts of one axis, in proportion
// to their current lengths (evenly when they are all zero).
void distribute(CGFloat delta, bool flexLead, bool flexSize, bool flexTrail, CGFloat& lead, CGFloat& size,
                CGFloat& trail) {
    const int flexible = int(flexLead) + int(flexSize) + int(flexTrail);
    if (flexible == 0 || delta == 0) return;
    const CGFloat total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    // With a change of 40, a flexible lead of 10 and size of 30 grow by 10 and 30; if both were
    // zero, each would get 20.
    auto share = [&](CGFloat part) { return total > 0 ? delta * part / total : delta / flexible; };
    const CGFloat dLead = flexLead ? share(lead) : 0;
    const CGFloat dSize = flexSize ? share(size) : 0;
    lead += dLead;
    size += dSize;
    // Takes what is left instead of its own share, so the three parts add up to the parent's new
    // length. A fixed trail gets nothing, apart from rounding, because the others have used up the
    // change.
    trail = trail + delta - dLead - dSize;
}

}  // namespace

void UIView::resizeWithSuperviewSizeChange(CGSize oldSize, CGSize newSize) {
    const NSUInteger m = autoresizingMask_;
    if (m == UIViewAutoresizingNone) return;
    CGRect f = frame();
    // The far margins are measured against the old size. A bar 49 high at the bottom of 480 has a
    // top of 431 and a bottom of 0; with a flexible top margin, growth to 568 moves its top to
    // 519.
    CGFloat left = f.origin.x, width = f.size.width, right = oldSize.width - f.origin.x - f.size.width;
    CGFloat top = f.origin.y, height = f.size.height, bottom = oldSize.height - f.origin.y - f.size.height;
    distribute(newSize.width - oldSize.width, m & UIViewAutoresizingFlexibleLeftMargin,
               m & UIViewAutoresizingFlexibleWidth, m & UIViewAutoresizingFlexibleRightMargin, left, width, right);
    distribute(newSize.height - oldSize.height, m & UIViewAutoresizingFlexibleTopMargin,
               m & UIViewAutoresizingFlexibleHeight, m & UIViewAutoresizingFlexibleBottomMargin, top, height, bottom);
    // A shrinking parent can drive a length below zero, and setFrame would turn a negative size
    // into a positive one on the other side; zero prevents that.
    setFrame(CGRectMake(left, top, std::max<CGFloat>(0, width), std::max<CGFloat>(0, height)));
}
