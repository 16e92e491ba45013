#include "platform/keyboard/UIKBKeyplaneView.h"

#include <algorithm>
#include <limits>

#include "platform/keyboard/SentenceRules.h"

namespace kt8 {

KT8_OBJC_CLASS_IMPL(UIKBKeyplaneView, UIView)

namespace {
constexpr CGFloat kRowCount = 4;
}  // namespace

UIKBKeyplaneView* UIKBKeyplaneView::initWithFrame(CGRect frame, bool light, KeyboardStyle style) {
    UIView::initWithFrame(frame);
    light_ = light;
    style_ = style;
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    show(KeyLayer::Letters, ShiftState::Off);
    return this;
}

// Shift alone changes the caps in place: the key views, and whatever holds on to them, stay.
void UIKBKeyplaneView::show(KeyLayer layer, ShiftState shift) {
    const bool sameLayer = layer == layer_ && !keys_.empty();
    layer_ = layer;
    shift_ = shift;
    if (sameLayer) {
        for (const Ref<UIKBKeyView>& key : keys_) key->setShiftState(shift);
        return;
    }
    for (const Ref<UIKBKeyView>& key : keys_) key->removeFromSuperview();
    keys_.clear();
    for (const auto& row : keyRows(layer, style_)) {
        for (const KeySpec& spec : row) {
            Ref<UIKBKeyView> key = adopt(UIKBKeyView::alloc()->initWithKey(spec, shift, light_));
            addSubview(key.get());
            keys_.push_back(key);
        }
    }
    // Laid out at once: a finger may come down on the new keys before the next layout pass.
    layoutSubviews();
}

void UIKBKeyplaneView::showLetters() {
    lastShiftTap_.reset();
    lastSpaceTap_.reset();
    show(KeyLayer::Letters, ShiftState::Off);
    followText();
}

void UIKBKeyplaneView::followText() {
    lastSpaceTap_.reset();
    if (layer_ != KeyLayer::Letters || shift_ == ShiftState::Locked) return;
    const std::optional<std::string> before = textBeforeCaret();
    show(layer_, before && startsSentence(*before) ? ShiftState::Once : ShiftState::Off);
}

std::optional<std::string> UIKBKeyplaneView::textBeforeCaret() const {
    const UIKeyInput* in = input();
    if (!in) return std::nullopt;
    const NSString* before = in->textBeforeCaret(kSentenceContext);
    return before ? before->string() : std::string();
}

double UIKBKeyplaneView::secondsUntilSpaceIsPlain() const {
    if (!lastSpaceTap_) return 0;
    const double since = UIApplication::sharedApplication()->clock().now() - *lastSpaceTap_;
    // A microsecond past the interval, so the rounding of the clock's sums never lands inside it.
    return since < kDoubleSpaceInterval ? kDoubleSpaceInterval - since + 1e-6 : 0;
}

UIKBKeyView* UIKBKeyplaneView::keyView(const KeyIdentity& key) const {
    for (const Ref<UIKBKeyView>& view : keys_)
        if (view->identity() == key) return view.get();
    return nullptr;
}

CGFloat UIKBKeyplaneView::gap() const {
    const CGSize size = bounds().size;
    return std::max<CGFloat>(0, std::min(size.width / 53, size.height / 36));
}

// A row's width across with a gap at each side and between keys; four rows down likewise. Rows
// narrower than that are centred.
void UIKBKeyplaneView::layoutSubviews() {
    const CGSize size = bounds().size;
    const CGFloat g = gap();
    const CGFloat unit = (size.width - g) / CGFloat(rowWidth(style_)), pitch = (size.height - g) / kRowCount;
    std::size_t index = 0;
    CGFloat top = g;
    for (const auto& row : keyRows(layer_, style_)) {
        CGFloat units = 0;
        for (const KeySpec& spec : row) units += CGFloat(spec.width);
        CGFloat x = (size.width - units * unit) / 2 + g / 2;
        for (const KeySpec& spec : row) {
            const CGFloat width = CGFloat(spec.width) * unit;
            keys_.at(index++)->setFrame(
                CGRectMake(x, top, std::max<CGFloat>(0, width - g), std::max<CGFloat>(0, pitch - g)));
            x += width;
        }
        top += pitch;
    }
}

// The row nearest the finger, then the key of that row nearest it: a finger between two rows
// belongs to the one it is closer to, and one beside a row's end to the key at that end.
UIKBKeyView* UIKBKeyplaneView::keyAt(CGPoint point) const {
    if (!CGRectContainsPoint(bounds(), point)) return nullptr;
    const auto distance = [](CGFloat p, CGFloat from, CGFloat length) {
        return std::max<CGFloat>({0, from - p, p - (from + length)});
    };
    UIKBKeyView* nearest = nullptr;
    std::pair<CGFloat, CGFloat> best{std::numeric_limits<CGFloat>::infinity(), 0};
    for (const Ref<UIKBKeyView>& key : keys_) {
        const CGRect f = key->frame();
        const std::pair<CGFloat, CGFloat> away{distance(point.y, f.origin.y, f.size.height),
                                               distance(point.x, f.origin.x, f.size.width)};
        if (away < best) {
            best = away;
            nearest = key.get();
        }
    }
    return nearest;
}

UIKeyInput* UIKBKeyplaneView::input() const {
    const UIWindow* w = window();
    return w ? dynamic_cast<UIKeyInput*>(w->firstResponder()) : nullptr;
}

void UIKBKeyplaneView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (UITouch* touch : touches) {
        UIKBKeyView* view = keyAt(touch->locationInView(this));
        if (!view) continue;
        view->setHighlighted(true);
        Press& press = presses_[touch] = Press{view->key(), view, {}};
        if (press.key.kind != KeyKind::Delete) continue;
        deleteBackward();
        scheduleDeleteRepeat(press, touch, kDeleteRepeatDelay);
    }
}

void UIKBKeyplaneView::scheduleDeleteRepeat(Press& press, const UITouch* touch, double delay) {
    press.repeat =
        UIApplication::sharedApplication()->performAfter(delay, [keyplane = WeakRef<UIKBKeyplaneView>(this), touch] {
            if (const Ref<UIKBKeyplaneView> alive = keyplane.lock()) alive->repeatDelete(touch);
        });
}

void UIKBKeyplaneView::repeatDelete(const UITouch* touch) {
    auto found = presses_.find(touch);
    if (found == presses_.end()) return;
    deleteBackward();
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
    Press press = std::move(found->second);
    presses_.erase(found);
    press.repeat.cancel();
    press.view->setHighlighted(false);
    if (typed && press.key.kind != KeyKind::Delete) type(press.key);
}

void UIKBKeyplaneView::type(const KeySpec& key) {
    if (key.kind == KeyKind::Shift) {
        tapShift();
        return;
    }
    lastShiftTap_.reset();
    if (key.kind == KeyKind::Space) {
        tapSpace();
        return;
    }
    lastSpaceTap_.reset();
    auto insert = [this](std::string_view text) {
        if (UIKeyInput* in = input()) in->insertText(NSString::stringWithUTF8String(text));
    };
    switch (key.kind) {
    case KeyKind::Character:
        insert(shownCaption(key, shift_));
        followText();
        break;
    case KeyKind::Return:
        insert("\n");
        followText();
        break;
    case KeyKind::Layer:
        show(key.target, ShiftState::Off);
        followText();
        break;
    case KeyKind::Dismiss: hideKeyboard(); break;
    case KeyKind::Space:
    case KeyKind::Shift:
    case KeyKind::Delete: break;
    }
}

// A second space soon after one that followed a word takes that space back for ". ".
void UIKBKeyplaneView::tapSpace() {
    UIKeyInput* in = input();
    if (!in) return;
    const bool quick = secondsUntilSpaceIsPlain() > 0;
    if (const std::optional<std::string> before = textBeforeCaret(); quick && before && spaceEndsWord(*before)) {
        in->deleteBackward();
        in->insertText(NSString::stringWithUTF8String(". "));
        followText();
        return;
    }
    in->insertText(NSString::stringWithUTF8String(" "));
    followText();
    lastSpaceTap_ = UIApplication::sharedApplication()->clock().now();
}

void UIKBKeyplaneView::deleteBackward() {
    lastShiftTap_.reset();
    if (UIKeyInput* in = input()) in->deleteBackward();
    followText();
}

// The responder resigns, and the keyboard goes down with it.
void UIKBKeyplaneView::hideKeyboard() {
    if (UIWindow* w = window())
        if (UIResponder* responder = w->firstResponder()) responder->resignFirstResponder();
}

// Off turns on for one letter; a second tap soon after the first locks it on; any other tap
// turns it off.
void UIKBKeyplaneView::tapShift() {
    const double now = UIApplication::sharedApplication()->clock().now();
    const bool quick = lastShiftTap_ && now - *lastShiftTap_ <= kShiftDoubleTapInterval;
    const ShiftState next = shift_ == ShiftState::Off             ? ShiftState::Once
                            : shift_ == ShiftState::Once && quick ? ShiftState::Locked
                                                                  : ShiftState::Off;
    lastShiftTap_ = next == ShiftState::Once ? std::optional<double>(now) : std::nullopt;
    show(layer_, next);
}

}  // namespace kt8
