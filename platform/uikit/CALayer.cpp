/*
 * Keeps a tree of layers, asks the right view to redraw when one changes, and paints borders and
 * vertical gradients. A layer finds its view through view_ when a view owns it, or through host_
 * when it sits below such a layer; hostSublayers carries that view down the tree so that a change
 * at any depth reaches it.
 */
#include "platform/uikit/CALayer.h"

#include <cmath>

#include "platform/foundation/NSNumber.h"
#include "platform/graphics/canvas.h"
#include "platform/uikit/UIKitBridge.h"
#include "platform/uikit/UIView.h"

KT8_OBJC_CLASS_IMPL(CALayer, NSObject)
KT8_OBJC_CLASS_IMPL(CAGradientLayer, CALayer)

namespace {
kt8::gfx::Color colorOf(const ::CGColor& c) {
    // A grey colour holds its level in component 0 and its alpha in component 1: {0.5, 1} becomes
    // red, green and blue of 0.5 with alpha 1.
    if (c.space == ::CGColor::Space::Gray)
        return {double(c.components[0]), double(c.components[0]), double(c.components[0]), double(c.components[1])};
    return {double(c.components[0]), double(c.components[1]), double(c.components[2]), double(c.components[3])};
}
}  // namespace

CALayer* CALayer::layer() { return adopt(alloc()).autorelease(); }

void CALayer::addSublayer(CALayer* layer) { insertSublayer(layer, static_cast<unsigned>(sublayers_.size())); }

void CALayer::insertSublayer(CALayer* layer, unsigned index) {
    // A layer placed inside itself would make hostSublayers recurse without end.
    if (!layer || layer == this) return;
    // An index past the end appends: 9 among two sublayers inserts at 2.
    sublayers_.insert(sublayers_.begin() + std::min<std::size_t>(index, sublayers_.size()), Ref<CALayer>(layer));
    // The host must be set before setNeedsDisplay below, which otherwise would have no view to
    // tell about a new layer.
    layer->host_ = view_ ? view_ : host_;
    layer->hostSublayers(layer->host_);
    layer->setNeedsDisplay();
}

void CALayer::hostSublayers(const UIView* view) {
    for (const Ref<CALayer>& sublayer : sublayers_) {
        sublayer->host_ = view;
        sublayer->hostSublayers(view);
    }
}

void CALayer::setNeedsDisplay() const {
    if (const UIView* view = view_ ? view_ : host_) view->setNeedsDisplay();
}

NSObject* CALayer::valueForKeyPath(const NSString* keyPath) const {
    // Only a layer that a view owns has a transform to read, so a sublayer answers nothing for
    // every key path.
    if (!keyPath || !view_) return nullptr;
    const CGAffineTransform t = view_->transform();
    const std::string& path = keyPath->string();
    double value;
    // The scale is the length of the transformed x axis, which a rotation leaves unchanged:
    // doubled and turned a quarter, a is 0 and b is 2, giving a scale of 2 and a rotation of about
    // 1.57.
    if (path == "transform.scale.x" || path == "transform.scale")
        value = std::hypot(double(t.a), double(t.b));
    else if (path == "transform.scale.y")
        value = std::hypot(double(t.c), double(t.d));
    else if (path == "transform.rotation.z" || path == "transform.rotation")
        value = std::atan2(double(t.b), double(t.a));
    else if (path == "transform.translation.x")
        value = double(t.tx);
    else if (path == "transform.translation.y")
        value = double(t.ty);
    else
        return nullptr;
    return NSNumber::numberWithDouble(value);
}

void CALayer::drawInCanvas(kt8::gfx::Canvas&) const {}

void CALayer::drawBorder(kt8::gfx::Canvas& canvas, CGRect bounds) const {
    if (!(borderWidth_ > 0)) return;
    const CGFloat inset = borderWidth_ / 2;  // a layer's border lies inside its bounds
    // The stroke is centred on this rectangle. A border of 2 in bounds of 100 by 40 strokes 98 by
    // 38 from (1, 1), so its outer edge meets the bounds.
    const CGRect r = CGRectMake(bounds.origin.x + inset, bounds.origin.y + inset, bounds.size.width - borderWidth_,
                                bounds.size.height - borderWidth_);
    canvas.strokeRect(kt8::toGfx(r), double(borderWidth_), colorOf(borderColor_));
}

CAGradientLayer* CAGradientLayer::layer() { return adopt(alloc()).autorelease(); }

void CAGradientLayer::drawInCanvas(kt8::gfx::Canvas& canvas) const {
    if (colors_.empty()) return;
    std::vector<kt8::gfx::GradientStop> stops;
    // Three colours get stops at 0, 0.5 and 1. A single colour goes at 0, which avoids dividing by
    // zero.
    for (std::size_t i = 0; i < colors_.size(); ++i)
        stops.push_back({colors_.size() > 1 ? double(i) / double(colors_.size() - 1) : 0.0, colorOf(colors_[i])});
    const CGRect f = frame();
    canvas.fillVerticalGradient({0, 0, double(f.size.width), double(f.size.height)}, stops);
}
