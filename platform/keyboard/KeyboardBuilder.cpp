#include "platform/keyboard/KeyboardBuilder.h"

#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/uikit/UIKitBridge.h"

namespace kt8 {

// One key cap with its caption.
class UIKBKeyView : public UIView {
    KT8_OBJC_CLASS(UIKBKeyView)
public:
    UIKBKeyView* initWithCaption(CGRect frame, std::string caption, bool light) {
        initWithFrame(frame);
        caption_ = std::move(caption);
        light_ = light;
        return this;
    }

    void drawContent(gfx::Canvas& canvas) const override {
        const CGRect b = bounds();
        const gfx::Color shadow = light_ ? gfx::Color{0.53, 0.54, 0.56, 1} : gfx::Color{0.05, 0.05, 0.05, 1};
        const gfx::Color cap = light_ ? gfx::Color{1, 1, 1, 1} : gfx::Color{0.35, 0.35, 0.36, 1};
        canvas.fillRoundedRect({0, 1, double(b.size.width), double(b.size.height)}, 5, shadow);
        canvas.fillRoundedRect(toGfx(b), 5, cap);
        gfx::TextStyle style;
        style.font = caption_.size() > 1 ? "Sans 13" : "Sans 19";
        style.color = light_ ? gfx::Color{0, 0, 0, 1} : gfx::Color{1, 1, 1, 1};
        style.alignment = gfx::TextAlignment::Center;
        canvas.drawText(caption_, style, toGfx(b));
    }

private:
    std::string caption_;
    bool light_ = true;
};

KT8_OBJC_CLASS_IMPL(UIKBKeyView, UIView)

namespace {

UIView* makeKeyplane(CGSize size, bool light) {
    UIView* plane = UIView::alloc()->initWithFrame(CGRectMake(0, 0, size.width, size.height));
    plane->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    const std::vector<std::vector<std::string>> rows = {
        {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"},
        {"A", "S", "D", "F", "G", "H", "J", "K", "L"},
        {"shift", "Z", "X", "C", "V", "B", "N", "M", "del"},
        {"123", "space", "return"},
    };
    const CGFloat gap = size.width / 53, rowHeight = size.height / 4;
    const CGFloat unit = (size.width - gap) / 10;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        std::vector<CGFloat> widths;
        for (const std::string& caption : row)
            widths.push_back(caption == "space" ? unit * 5.5f : caption == "return" || caption == "123" ? unit * 2.25f
                             : caption.size() > 1 ? unit * 1.5f : unit);
        CGFloat total = 0;
        for (CGFloat w : widths) total += w;
        CGFloat x = (size.width - total) / 2 + gap / 2;
        for (std::size_t k = 0; k < row.size(); ++k) {
            UIView* key = UIKBKeyView::alloc()->initWithCaption(
                CGRectMake(x, rowHeight * CGFloat(r) + gap * 1.2f, widths[k] - gap, rowHeight - gap * 2.2f), row[k], light);
            plane->addSubview(key);
            key->release();
            x += widths[k];
        }
    }
    return plane;
}

}  // namespace

BuiltKeyboard buildKeyboard(int orientation, std::optional<CGRect> backdropFrame) {
    BuiltKeyboard built;
    built.orientation = orientation;

    Class keyboardClass = objc_getClass("UIKeyboard");
    static const SEL sizeSelector = sel_registerName("sizeForInterfaceOrientation:");
    built.size = objc_msgSend<CGSize>(keyboardClass, sizeSelector, orientation);

    UIView* keyboard = static_cast<UIView*>(class_createInstance(keyboardClass ? keyboardClass : UIView::classObject()));
    built.keyboard = adopt(keyboard->initWithFrame(CGRectMake(0, 0, built.size.width, built.size.height)));

    static const SEL initSelector = sel_registerName("initWithFrame:primaryBackdrop:");
    const CGRect frame = backdropFrame.value_or(CGRectMake(0, 0, built.size.width, built.size.height));
    if (NSObject* fresh = class_createInstance(objc_getClass("UIKBInputBackdropView"))) {
        auto* backdrop = static_cast<UIView*>(objc_msgSend<id>(fresh, initSelector, frame, YES));
        built.backdrop = adopt(backdrop);
        keyboard->addSubview(backdrop);
    }

    static const SEL defaultConfig = sel_registerName("defaultConfig");
    static const SEL lightKeyboard = sel_registerName("lightKeyboard");
    if (id config = objc_msgSend<id>(objc_getClass("UIKBRenderConfig"), defaultConfig))
        built.lightKeyboard = objc_msgSend<BOOL>(config, lightKeyboard);

    UIView* keys = makeKeyplane(built.size, built.lightKeyboard != NO);
    keyboard->addSubview(keys);
    keys->release();
    return built;
}

}  // namespace kt8
