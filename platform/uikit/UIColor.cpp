/*
 * Makes colours and reads them back as components or text. Two factories do the storing, one for
 * red, green, blue and alpha, one for white and alpha, and the named colours go through them.
 * Readers need the space or the count to know what each slot means, as both kinds share one array
 * of four.
 */
#include "platform/uikit/UIColor.h"

#include <charconv>

KT8_OBJC_CLASS_IMPL(UIColor, NSObject)

std::size_t CGColorGetNumberOfComponents(CGColorRef color) { return color ? color->count : 0; }
// Points into the colour itself, so it is valid only while that colour lives. Check the count
// before indexing: a grey uses just the first two entries.
const CGFloat* CGColorGetComponents(CGColorRef color) { return color ? color->components.data() : nullptr; }

UIColor* UIColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    Ref<UIColor> c = adopt(alloc());
    c->color_ = {::CGColor::Space::RGB, {red, green, blue, alpha}, 4};
    return std::move(c).autorelease();
}

UIColor* UIColor::colorWithWhite(CGFloat white, CGFloat alpha) {
    Ref<UIColor> c = adopt(alloc());
    // Alpha sits in slot 1 here, not slot 3. The two zeros only fill the array and lie beyond the
    // count.
    c->color_ = {::CGColor::Space::Gray, {white, alpha, 0, 0}, 2};
    return std::move(c).autorelease();
}

UIColor* UIColor::whiteColor() { return colorWithWhite(1, 1); }
UIColor* UIColor::blackColor() { return colorWithWhite(0, 1); }
UIColor* UIColor::clearColor() { return colorWithWhite(0, 0); }
UIColor* UIColor::grayColor() { return colorWithWhite(0.5f, 1); }
UIColor* UIColor::lightGrayColor() { return colorWithWhite(CGFloat(2) / 3, 1); }
UIColor* UIColor::darkGrayColor() { return colorWithWhite(CGFloat(1) / 3, 1); }
UIColor* UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
UIColor* UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
UIColor* UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
UIColor* UIColor::yellowColor() { return colorWithRed(1, 1, 0, 1); }
UIColor* UIColor::orangeColor() { return colorWithRed(1, 0.5f, 0, 1); }
UIColor* UIColor::purpleColor() { return colorWithRed(0.5f, 0, 0.5f, 1); }
UIColor* UIColor::systemBlueColor() { return colorWithRed(0, CGFloat(122) / 255, 1, 1); }

BOOL UIColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const {
    const bool gray = color_.space == ::CGColor::Space::Gray;
    const auto& c = color_.components;
    // Any output may be null to skip it. White 0.5 with alpha 1 reads back as 0.5, 0.5, 0.5, 1.
    if (red) *red = c[0];
    if (green) *green = gray ? c[0] : c[1];
    if (blue) *blue = gray ? c[0] : c[2];
    if (alpha) *alpha = gray ? c[1] : c[3];
    return YES;
}

std::string UIColor::description() const {
    std::string out = color_.space == ::CGColor::Space::Gray ? "UIDeviceWhiteColorSpace" : "UIDeviceRGBColorSpace";
    for (std::size_t i = 0; i < color_.count; ++i) {
        char buffer[32];
        // to_chars gives the shortest text that reads back as the same value and writes no
        // terminating null, so the string is cut at r.ptr. Mid grey becomes
        // "UIDeviceWhiteColorSpace 0.5 1".
        auto r = std::to_chars(buffer, buffer + sizeof buffer, color_.components[i]);
        out += " " + std::string(buffer, r.ptr);
    }
    return out;
}
