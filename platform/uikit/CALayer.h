#pragma once
// The layer behind every view: border, corner radius, extra sublayers below the view's children,
// and key paths into the view's transform.
#include <vector>

#include "platform/cg/CGGeometry.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIColor.h"

class UIView;
namespace kt8::gfx {
class Canvas;
}

class CALayer : public NSObject {
    KT8_OBJC_CLASS(CALayer)
public:
    static CALayer* layer();  // autoreleased

    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame) {
        frame_ = frame;
        setNeedsDisplay();
    }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat width) {
        borderWidth_ = width;
        setNeedsDisplay();
    }
    CGColorRef borderColor() const { return &borderColor_; }
    void setBorderColor(CGColorRef color) {
        borderColor_ = color ? *color : ::CGColor{};
        setNeedsDisplay();
    }
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius) {
        cornerRadius_ = radius;
        setNeedsDisplay();
    }

    const std::vector<Ref<CALayer>>& sublayers() const { return sublayers_; }
    void addSublayer(CALayer* layer);
    void insertSublayer(CALayer* layer, unsigned index);

    // "transform.scale.x", "transform.scale.y", "transform.scale", "transform.rotation.z",
    // "transform.rotation", "transform.translation.x", "transform.translation.y" of the view's
    // transform, as numbers (autoreleased); nothing for any other key path.
    NSObject* valueForKeyPath(const NSString* keyPath) const;

protected:
    // A change of looks is drawn again with the view the layer belongs to.
    void setNeedsDisplay() const;
    // The renderer calls this (CALayer+Private.h): what the layer itself paints, in its own
    // frame's coordinates.
    virtual void drawInCanvas(kt8::gfx::Canvas& canvas) const;

private:
    // What the owning view and the renderer do with a layer: CALayer+Private.h.
    friend struct CALayerPrivate;
    // Tells the sublayers, and theirs, which view they are drawn with (none once it has gone).
    void hostSublayers(const UIView* view);
    // The border, drawn above everything the layer holds.
    void drawBorder(kt8::gfx::Canvas& canvas, CGRect bounds) const;

    CGRect frame_;
    CGFloat borderWidth_ = 0;
    ::CGColor borderColor_{::CGColor::Space::Gray, {0, 1, 0, 0}, 2};
    CGFloat cornerRadius_ = 0;
    std::vector<Ref<CALayer>> sublayers_;
    const UIView* view_ = nullptr;  // not owned: the view owns its layer
    const UIView* host_ = nullptr;  // a sublayer's: the view whose layer holds it, not owned either
};

class CAGradientLayer : public CALayer {
    KT8_OBJC_CLASS(CAGradientLayer)
public:
    static CAGradientLayer* layer();  // autoreleased
    // Colours from the top of the layer to its bottom, evenly spaced.
    void setColors(std::vector<::CGColor> colors) {
        colors_ = std::move(colors);
        setNeedsDisplay();
    }
    const std::vector<::CGColor>& colors() const { return colors_; }

protected:
    void drawInCanvas(kt8::gfx::Canvas& canvas) const override;

private:
    std::vector<::CGColor> colors_;
};
