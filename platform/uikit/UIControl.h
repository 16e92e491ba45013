#pragma once
// Controls: views that send actions to targets when events happen on them.
#include <vector>

#include "platform/uikit/TargetAction.h"
#include "platform/uikit/UIView.h"

enum UIControlEvents : NSUInteger {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

enum UIControlState : NSUInteger {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

class UIControl : public UIView {
    KT8_OBJC_CLASS(UIControl)
public:
    // The target is not kept; once it has gone it is sent nothing.
    void addTarget(id target, SEL action, NSUInteger controlEvents);
    void removeTarget(id target, SEL action, NSUInteger controlEvents);
    // Sends the action of every target registered for any of these events, in the order added.
    void sendActionsForControlEvents(NSUInteger controlEvents);

    BOOL isEnabled() const { return enabled_; }
    void setEnabled(BOOL enabled) { setState(enabled_, enabled); }
    BOOL isHighlighted() const { return highlighted_; }
    BOOL isSelected() const { return selected_; }
    void setSelected(BOOL selected) { setState(selected_, selected); }
    NSUInteger state() const;

    UIView* hitTest(CGPoint point, UIEvent* event) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

private:
    // A control looks different in each state.
    void setState(BOOL& flag, BOOL value) {
        if (flag == value) return;
        flag = value;
        setNeedsDisplay();
    }

    struct Registration {
        kt8::TargetAction targetAction;
        NSUInteger events;
    };
    std::vector<Registration> registrations_;
    BOOL enabled_ = YES;
    BOOL highlighted_ = NO;
    BOOL selected_ = NO;
};
