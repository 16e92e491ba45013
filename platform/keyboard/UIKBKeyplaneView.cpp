/*
 * Shows one layer of keys as child views and turns presses on them into text, deletions, and layer
 * or shift changes. A finger landing on a key opens a press that its lift or cancellation closes;
 * keys act on the lift, except delete, which acts on landing and repeats by timer. Layout depends
 * on the key views being kept in the row order in which they were built. Text goes to the window's
 * first responder, looked up afresh for each edit.
 */
#include "platform/keyboard/UIKBKeyplaneView.h"

#include <algorithm>

namespace kt8 {

KT8_OBJC_CLASS_IMPL(UIKBKeyplaneView, UIView)

namespace {
constexpr CGFloat kRowCount = 4;
}  // namespace

UIKBKeyplaneView* UIKBKeyplaneView::initWithFrame(CGRect frame, bool light) {
    UIView::initWithFrame(frame);
    // Set before show, which hands the style to the caps it creates.
    light_ = light;
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    show(KeyLayer::Letters, ShiftState::Off);
    return this;
}

// Shift alone changes the caps in place: the key views, and whatever holds on to them, stay.
void UIKBKeyplaneView::show(KeyLayer layer, ShiftState shift) {
    // The empty check makes the first call build the keys even if layer_ already holds the layer
    // asked for.
    const bool sameLayer = layer == layer_ && !keys_.empty();
    layer_ = layer;
    shift_ = shift;
    if (sameLayer) {
        for (const Ref<UIKBKeyView>& key : keys_) key->setShiftState(shift);
        return;
    }
    for (const Ref<UIKBKeyView>& key : keys_) key->removeFromSuperview();
    keys_.clear();
    for (const auto& row : keyRows(layer)) {
        for (const KeySpec& spec : row) {
            Ref<UIKBKeyView> key = adopt(UIKBKeyView::alloc()->initWithKey(spec, shift, light_));
            addSubview(key.get());
            keys_.push_back(key);
        }
    }
    // Laid out at once: a finger may come down on the new keys before the next layout pass.
    layoutSubviews();
}

// Identities follow the present shift: while it is on, the letter key is found as "A" and a search
// for "a" gives null.
UIKBKeyView* UIKBKeyplaneView::keyView(const KeyIdentity& key) const {
    for (const Ref<UIKBKeyView>& view : keys_)
        if (view->identity() == key) return view.get();
    return nullptr;
}

CGFloat UIKBKeyplaneView::gap() const {
    const CGSize size = bounds().size;
    // On a 320 by 216 keyboard this is min(6.04, 6) = 6 points.
    return std::max<CGFloat>(0, std::min(size.width / 53, size.height / 36));
}

// Ten tenths across with a gap at each side and between keys; four rows down likewise. Rows
// narrower than ten tenths are centred.
void UIKBKeyplaneView::layoutSubviews() {
    const CGSize size = bounds().size;
    const CGFloat g = gap();
    // At 320 by 216 with a gap of 6, a tenth is 31.4 and the pitch 52.5, so a key one tenth wide
    // gets a cap of 25.4 by 46.5. A full row starts at x = 3 + 3 = 6 and its last cap ends at 314,
    // leaving the same gap on both sides.
    const CGFloat tenth = (size.width - g) / 10, pitch = (size.height - g) / kRowCount;
    std::size_t index = 0;
    CGFloat top = g;
    for (const auto& row : keyRows(layer_)) {
        CGFloat tenths = 0;
        for (const KeySpec& spec : row) tenths += CGFloat(spec.width);
        CGFloat x = (size.width - tenths * tenth) / 2 + g / 2;
        for (const KeySpec& spec : row) {
            const CGFloat width = CGFloat(spec.width) * tenth;
            // The running index pairs specs with views, so this must walk the rows just as show
            // did.
            keys_.at(index++)->setFrame(
                CGRectMake(x, top, std::max<CGFloat>(0, width - g), std::max<CGFloat>(0, pitch - g)));
            x += width;
        }
        top += pitch;
    }
}

// A finger in the gap around a cap still hits it.
UIKBKeyView* UIKBKeyplaneView::keyAt(CGPoint point) const {
    // Half the gap on each side makes neighbouring reaches meet midway between caps; farther out,
    // as at the plane's very edge, no key is hit.
    const CGFloat reach = gap() / 2;
    for (const Ref<UIKBKeyView>& key : keys_) {
        const CGRect f = key->frame();
        if (CGRectContainsPoint(
                CGRectMake(f.origin.x - reach, f.origin.y - reach, f.size.width + 2 * reach, f.size.height + 2 * reach),
                point))
            return key.get();
    }
    return nullptr;
}

// Null when there is no window or its first responder takes no typed text; callers then drop the
// edit.
UIKeyInput* UIKBKeyplaneView::input() const {
    const UIWindow* w = window();
    return w ? dynamic_cast<UIKeyInput*>(w->firstResponder()) : nullptr;
}

void UIKBKeyplaneView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (UITouch* touch : touches) {
        UIKBKeyView* view = keyAt(touch->locationInView(this));
        // No press is recorded for a miss, so the lift of that finger is ignored too.
        if (!view) continue;
        view->setHighlighted(true);
        Press& press = presses_[touch] = Press{view->key(), view, {}};
        if (press.key.kind != KeyKind::Delete) continue;
        lastShiftTap_.reset();
        if (UIKeyInput* in = input()) in->deleteBackward();
        scheduleDeleteRepeat(press, touch, kDeleteRepeatDelay);
    }
}

// The timer holds the plane weakly, as it may fire after the plane is gone, and uses the touch
// just as a lookup key.
void UIKBKeyplaneView::scheduleDeleteRepeat(Press& press, const UITouch* touch, double delay) {
    press.repeat =
        UIApplication::sharedApplication()->performAfter(delay, [keyplane = WeakRef<UIKBKeyplaneView>(this), touch] {
            if (const Ref<UIKBKeyplaneView> alive = keyplane.lock()) alive->repeatDelete(touch);
        });
}

void UIKBKeyplaneView::repeatDelete(const UITouch* touch) {
    auto found = presses_.find(touch);
    // A missing press means the finger has lifted, which ends the chain of repeats.
    if (found == presses_.end()) return;
    if (UIKeyInput* in = input()) in->deleteBackward();
    scheduleDeleteRepeat(found->second, touch, kDeleteRepeatInterval);
}

void UIKBKeyplaneView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    for (UITouch* touch : touches) liftFinger(touch, true);
}

void UIKBKeyplaneView::touchesCancelled(const UITouchSet& touches, UIEvent*) {
    for (UITouch* touch : touches) liftFinger(touch, false);
}

void UIKBKeyplaneView::liftFinger(const UITouch* touch, bool typed) {
    auto found = presses_.find(touch);
    if (found == presses_.end()) return;
    // The press leaves the map before anything is typed, so whatever the typing sets off no longer
    // finds it.
    Press press = std::move(found->second);
    presses_.erase(found);
    press.repeat.cancel();
    press.view->setHighlighted(false);
    // Delete has already acted on landing; a cancelled touch types nothing.
    if (typed && press.key.kind != KeyKind::Delete) type(press.key);
}

void UIKBKeyplaneView::type(const KeySpec& key) {
    if (key.kind == KeyKind::Shift) {
        tapShift();
        return;
    }
    // A key between two shift taps keeps them from counting as a double tap.
    lastShiftTap_.reset();
    auto insert = [this](std::string_view text) {
        if (UIKeyInput* in = input()) in->insertText(NSString::stringWithUTF8String(text));
    };
    switch (key.kind) {
    case KeyKind::Character:
        // Uses the shift at the lift, not at the landing, and must come before Once is dropped:
        // "a" types "A", then the caps return to lower case.
        insert(shownCaption(key, shift_));
        if (shift_ == ShiftState::Once) show(layer_, ShiftState::Off);
        break;
    case KeyKind::Space: insert(" "); break;
    case KeyKind::Return: insert("\n"); break;
    case KeyKind::Layer: show(key.target, ShiftState::Off); break;
    case KeyKind::Shift:
    case KeyKind::Delete: break;
    }
}

// Off turns on for one letter; a second tap soon after the first locks it on; any other tap
// turns it off.
void UIKBKeyplaneView::tapShift() {
    const double now = UIApplication::sharedApplication()->clock().now();
    const bool quick = lastShiftTap_ && now - *lastShiftTap_ <= kShiftDoubleTapInterval;
    const ShiftState next = shift_ == ShiftState::Off             ? ShiftState::Once
                            : shift_ == ShiftState::Once && quick ? ShiftState::Locked
                                                                  : ShiftState::Off;
    // The time is kept just on the way to Once, so three quick taps from Off give Once, Locked,
    // Off, and a fourth starts over at Once.
    lastShiftTap_ = next == ShiftState::Once ? std::optional<double>(now) : std::nullopt;
    show(layer_, next);
}

}  // namespace kt8
