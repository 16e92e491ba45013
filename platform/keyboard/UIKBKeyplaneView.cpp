#include "platform/keyboard/UIKBKeyplaneView.h"

#include <algorithm>
#include <limits>

#include "platform/keyboard/AccentedForms.h"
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
// belongs to the one it is closer to, and one beside a row's end to the key at that end. None off
// the plane, so a finger that slides off the keyboard leaves the keys.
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

// Null when there is no window or its first responder takes no typed text; callers then drop the
// edit.
UIKeyInput* UIKBKeyplaneView::input() const {
    const UIWindow* w = window();
    return w ? dynamic_cast<UIKeyInput*>(w->firstResponder()) : nullptr;
}

const KeyBalloonView* UIKBKeyplaneView::balloon() const {
    for (const auto& [touch, press] : presses_)
        if (press.balloon) return press.balloon.get();
    return nullptr;
}

void UIKBKeyplaneView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (UITouch* touch : touches) {
        UIKBKeyView* view = keyAt(touch->locationInView(this));
        if (!view) continue;
        Press& press = presses_[touch] = Press{};
        pressKey(press, touch, view);
        if (press.key.kind != KeyKind::Delete) continue;
        deleteBackward();
        scheduleDeleteRepeat(press, touch, kDeleteRepeatDelay);
    }
}

// A finger that leaves the keyboard leaves the keys. Delete has done its work as the finger came
// down, so a finger neither leaves it nor reaches it.
void UIKBKeyplaneView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    for (UITouch* touch : touches) {
        auto found = presses_.find(touch);
        if (found == presses_.end()) continue;
        Press& press = found->second;
        const CGPoint point = touch->locationInView(this);
        if (press.balloon && press.balloon->showsForms()) {
            press.balloon->chooseAt(point);
            continue;
        }
        if (press.key.kind == KeyKind::Delete) continue;
        UIKBKeyView* view = keyAt(point);
        if (view && view->key().kind == KeyKind::Delete) view = nullptr;
        if (view == press.view.get()) continue;
        releaseKey(press);
        if (view) pressKey(press, touch, view);
    }
}

void UIKBKeyplaneView::pressKey(Press& press, const UITouch* touch, UIKBKeyView* view) {
    press.key = view->key();
    press.view = view;
    view->setHighlighted(true);
    if (press.key.kind != KeyKind::Character) return;
    const CGRect cap = view->frame();
    showBalloon(press, adopt(KeyBalloonView::alloc()->initPreview(cap, view->caption(), bounds().size.width, light_)));
    if (accentedFormsOf(view->caption()).empty()) return;
    press.timer = UIApplication::sharedApplication()->performAfter(
        kAccentedFormsDelay, [keyplane = WeakRef<UIKBKeyplaneView>(this), touch] {
            if (const Ref<UIKBKeyplaneView> alive = keyplane.lock()) alive->showForms(touch);
        });
}

void UIKBKeyplaneView::releaseKey(Press& press) {
    press.timer.cancel();
    if (press.view) press.view->setHighlighted(false);
    press.view = nullptr;
    showBalloon(press, nullptr);
}

// Above the caps, and above any other finger's balloon.
void UIKBKeyplaneView::showBalloon(Press& press, Ref<KeyBalloonView> balloon) {
    if (press.balloon) press.balloon->removeFromSuperview();
    press.balloon = std::move(balloon);
    if (press.balloon) addSubview(press.balloon.get());
}

void UIKBKeyplaneView::showForms(const UITouch* touch) {
    auto found = presses_.find(touch);
    if (found == presses_.end() || !found->second.view) return;
    Press& press = found->second;
    const std::vector<std::string>& forms = accentedFormsOf(press.view->caption());
    if (forms.empty()) return;
    showBalloon(press, adopt(KeyBalloonView::alloc()->initForms(press.view->frame(), forms, bounds().size.width, light_,
                                                                touch->locationInView(this))));
}

void UIKBKeyplaneView::scheduleDeleteRepeat(Press& press, const UITouch* touch, double delay) {
    press.timer =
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

// A finger lifted off the row of forms types none of them.
void UIKBKeyplaneView::liftFinger(const UITouch* touch, bool typed) {
    auto found = presses_.find(touch);
    if (found == presses_.end()) return;
    Press press = std::move(found->second);
    presses_.erase(found);
    const Ref<KeyBalloonView> balloon = press.balloon;
    const bool hadKey = press.view != nullptr;
    releaseKey(press);
    if (!typed) return;
    if (balloon && balloon->showsForms()) {
        if (const auto chosen = balloon->chosen()) type(KeySpec{balloon->captions().at(*chosen)});
        return;
    }
    if (hadKey && press.key.kind != KeyKind::Delete) type(press.key);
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
    // The time is kept just on the way to Once, so three quick taps from Off give Once, Locked,
    // Off, and a fourth starts over at Once.
    lastShiftTap_ = next == ShiftState::Once ? std::optional<double>(now) : std::nullopt;
    show(layer_, next);
}

}  // namespace kt8
