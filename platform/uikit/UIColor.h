#pragma once
// Colours in the platform's two colour spaces: RGB (four components) and grey (white and alpha).
#include <array>

#include "platform/runtime/runtime.h"

struct CGColor {
    enum class Space { RGB, Gray } space = Space::RGB;
    std::array<CGFloat, 4> components{};
    std::size_t count = 4;
};
using CGColorRef = const CGColor*;

std::size_t CGColorGetNumberOfComponents(CGColorRef color);
const CGFloat* CGColorGetComponents(CGColorRef color);

class UIColor : public NSObject {
    KT8_OBJC_CLASS(UIColor)
public:
    static UIColor* colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);  // autoreleased
    static UIColor* colorWithWhite(CGFloat white, CGFloat alpha);
    static UIColor* whiteColor();
    static UIColor* blackColor();
    static UIColor* clearColor();
    static UIColor* grayColor();
    static UIColor* lightGrayColor();
    static UIColor* darkGrayColor();
    static UIColor* redColor();
    static UIColor* greenColor();
    static UIColor* blueColor();
    static UIColor* yellowColor();
    static UIColor* orangeColor();
    static UIColor* purpleColor();
    // The platform's accent for controls and selected tabs.
    static UIColor* systemBlueColor();

    CGColorRef CGColor() const { return &color_; }
    // Red, green, blue and alpha in either space (grey gives equal red, green and blue).
    BOOL getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    std::string description() const override;

private:
    ::CGColor color_;
};
