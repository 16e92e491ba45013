#pragma once
// Buttons: a title and title colour per control state, falling back to the normal state's.
#include <map>
#include <string>

#include "platform/uikit/UIControl.h"

enum UIButtonType : NSInteger {
    UIButtonTypeCustom = 0,
    UIButtonTypeSystem = 1,
    UIButtonTypeRoundedRect = UIButtonTypeSystem,
};

class UIButton : public UIControl {
    KT8_OBJC_CLASS(UIButton)
public:
    static UIButton* buttonWithType(UIButtonType type);  // autoreleased
    UIButtonType buttonType() const { return type_; }

    // A button's accessibility label is its title until someone sets another.
    void setTitle(NSString* title, NSUInteger state);
    NSString* titleForState(NSUInteger state) const;
    NSString* currentTitle() const { return titleForState(state()); }
    void setTitleColor(UIColor* color, NSUInteger state);
    UIColor* titleColorForState(NSUInteger state) const;
    UIColor* currentTitleColor() const { return titleColorForState(state()); }
    // A pango font description for the title.
    const std::string& font() const { return font_; }
    void setFont(std::string font);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

protected:
    void drawContent(kt8::gfx::Canvas& canvas) const override;
    void drawOverlay(kt8::gfx::Canvas& canvas) const override;

private:
    UIButtonType type_ = UIButtonTypeCustom;
    std::map<NSUInteger, Ref<NSString>> titles_;
    std::map<NSUInteger, Ref<UIColor>> titleColors_;
    std::string font_ = "Sans 15";
    Ref<NSString> automaticLabel_;  // the label this button gave itself, replaced as the title changes
};
