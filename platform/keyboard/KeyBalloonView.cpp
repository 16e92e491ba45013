#include "platform/keyboard/KeyBalloonView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/keyboard/KeyCapColours.h"
#include "platform/uikit/UIKitBridge.h"

namespace kt8 {

KT8_OBJC_CLASS_IMPL(KeyBalloonView, UIView)

namespace {

constexpr CGFloat kShadowDrop = 1;
constexpr double kCornerRadius = 6;
// In key heights: the top's height and the neck between it and the cap, so that a balloon rises
// one row: over the text only from the top row.
constexpr CGFloat kTopHeight = 1.0;
constexpr CGFloat kNeckHeight = 0.1;
// In key widths: the preview's top, and the room at either end of a row of forms.
constexpr CGFloat kPreviewWidth = 1.6;
constexpr CGFloat kRowPadding = 0.15;
// How far the neck widens beyond the cap at either side, in key widths, as it meets the top.
constexpr CGFloat kNeckFlare = 0.3;
// How far above the top and below the cap, in key heights, a finger still chooses from the row.
constexpr CGFloat kRowReach = 0.5;
constexpr gfx::Color kChosenColour{0.0, 0.48, 1.0, 1};
constexpr gfx::Color kChosenCaption{1, 1, 1, 1};

}  // namespace

KeyBalloonView* KeyBalloonView::initPreview(CGRect cap, std::string caption, CGFloat room, bool light) {
    initWithFrame(CGRectZero);
    captions_ = {std::move(caption)};
    light_ = light;
    const CGFloat width = cap.size.width * kPreviewWidth;
    place(cap, width, CGRectGetMidX(cap) - width / 2, room);
    return this;
}

KeyBalloonView* KeyBalloonView::initForms(CGRect cap, std::vector<std::string> forms, CGFloat room, bool light,
                                          CGPoint finger) {
    initWithFrame(CGRectZero);
    captions_ = std::move(forms);
    showsForms_ = true;
    light_ = light;
    const CGFloat padding = cap.size.width * kRowPadding;
    place(cap, cap.size.width * CGFloat(captions_.size()) + 2 * padding, cap.origin.x - padding, room);
    chooseAt(finger);
    return this;
}

// The top is kept within the room across, shifted from where it would be over the cap; the
// balloon's frame is the box around the top and the cap, with the shadow below.
void KeyBalloonView::place(CGRect cap, CGFloat topWidth, CGFloat topLeft, CGFloat room) {
    setUserInteractionEnabled(NO);
    const CGFloat height = cap.size.height;
    const CGFloat left = std::max<CGFloat>(0, std::min(topLeft, room - topWidth));
    const CGRect top =
        CGRectMake(left, cap.origin.y - height * (kTopHeight + kNeckHeight), topWidth, height * kTopHeight);
    const CGFloat minX = std::min(CGRectGetMinX(top), CGRectGetMinX(cap));
    const CGFloat maxX = std::max(CGRectGetMaxX(top), CGRectGetMaxX(cap));
    setFrame(CGRectMake(minX, top.origin.y, maxX - minX, CGRectGetMaxY(cap) - top.origin.y + kShadowDrop));
    top_ = CGRectMake(top.origin.x - minX, 0, top.size.width, top.size.height);
    cap_ = CGRectMake(cap.origin.x - minX, CGRectGetMinY(cap) - top.origin.y, cap.size.width, cap.size.height);
}

CGRect KeyBalloonView::cell(std::size_t index) const {
    if (!showsForms_) return top_;
    const CGFloat width = cap_.size.width;
    return CGRectMake(top_.origin.x + width * kRowPadding + width * CGFloat(index), top_.origin.y, width,
                      top_.size.height);
}

CGRect KeyBalloonView::captionFrame(std::size_t index) const { return convertRect(cell(index), superview()); }

CGRect KeyBalloonView::topFrame() const { return convertRect(top_, superview()); }

void KeyBalloonView::chooseAt(CGPoint point) {
    if (!showsForms_ || captions_.empty()) return;
    const CGPoint p = CGPointMake(point.x - frame().origin.x, point.y - frame().origin.y);
    const CGFloat reach = cap_.size.height * kRowReach;
    const bool onRow = p.x >= CGRectGetMinX(top_) && p.x < CGRectGetMaxX(top_) && p.y >= CGRectGetMinY(top_) - reach &&
                       p.y <= CGRectGetMaxY(cap_) + reach;
    std::optional<std::size_t> chosen;
    if (onRow) {
        const CGFloat first = CGRectGetMinX(cell(0));
        const double place = std::floor(double((p.x - first) / cap_.size.width));
        chosen = std::size_t(std::clamp(place, 0.0, double(captions_.size() - 1)));
    }
    if (chosen == chosen_) return;
    chosen_ = chosen;
    setNeedsDisplayInRect(top_);
}

// Whole point sizes only: a font description's decimal separator would follow the locale.
std::string KeyBalloonView::font() const {
    const double size = std::floor(double(top_.size.height) * (showsForms_ ? 0.5 : 0.7));
    return "Sans " + std::to_string(int(std::clamp(size, 1.0, 64.0)));
}

void KeyBalloonView::drawContent(gfx::Canvas& canvas) const {
    const KeyCapColours colours = keyCapColours(light_);
    const double r = kCornerRadius;
    auto shape = [&](double drop, const gfx::Color& colour) {
        const gfx::Rect top = toGfx(top_), cap = toGfx(cap_);
        const double flare = cap.width * double(kNeckFlare);
        const double neckLeft = std::max(top.x, cap.x - flare);
        const double neckRight = std::min(top.x + top.width, cap.x + cap.width + flare);
        const std::array<gfx::Point, 4> neck{{{neckLeft, top.y + top.height - r + drop},
                                              {neckRight, top.y + top.height - r + drop},
                                              {cap.x + cap.width, cap.y + r + drop},
                                              {cap.x, cap.y + r + drop}}};
        canvas.fillRoundedRect({top.x, top.y + drop, top.width, top.height}, r, colour);
        canvas.fillPolygon(neck, colour);
        canvas.fillRoundedRect({cap.x, cap.y + drop, cap.width, cap.height}, r, colour);
    };
    shape(double(kShadowDrop), colours.shadow);
    shape(0, colours.bright);
    gfx::TextStyle style;
    style.font = font();
    style.alignment = gfx::TextAlignment::Center;
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        const bool chosen = chosen_ == i;
        if (chosen) {
            const gfx::Rect c = toGfx(cell(i));
            canvas.fillRoundedRect({c.x + 2, c.y + 2, c.width - 4, c.height - 4}, r - 2, kChosenColour);
        }
        style.color = chosen ? kChosenCaption : colours.caption;
        canvas.drawText(captions_[i], style, toGfx(cell(i)));
    }
}

}  // namespace kt8
