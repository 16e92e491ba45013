/*
 * Turns numbers, colours, rectangles and view trees into JSON values, and those into text. Colours
 * and rectangles pass each component through jsonNumber, so whole values look the same everywhere.
 * viewTreeJSON recurses through the subviews and gives each frame as the view holds it, not in
 * screen points.
 */
#include "platform/system/ViewTreeJSON.h"

#include <cmath>

#include "platform/uikit/UIImageView.h"

namespace kt8 {

JsonValue jsonNumber(CGFloat value) {
    // Within 2^53 every whole number is exact in a double and in the 64-bit integer JSON keeps.
    constexpr CGFloat kWholeLimit = CGFloat(1LL << 53);
    // 320.0 becomes the integer 320, while 0.5 stays a fraction. The limit also keeps the cast
    // within the range of the 64-bit integer.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < kWholeLimit)
        return static_cast<std::int64_t>(value);
    return value;
}

JsonValue jsonColor(const UIColor* color) {
    if (!color) return nullptr;
    CGFloat r = 0, g = 0, b = 0, a = 0;
    color->getRed(&r, &g, &b, &a);
    return JsonValue::array({jsonNumber(r), jsonNumber(g), jsonNumber(b), jsonNumber(a)});
}

JsonValue jsonRect(CGRect rect) {
    return JsonValue::array({jsonNumber(rect.origin.x), jsonNumber(rect.origin.y), jsonNumber(rect.size.width),
                             jsonNumber(rect.size.height)});
}

JsonValue viewTreeJSON(const UIView* view) {
    if (!view) return nullptr;
    JsonValue tree = {{"class", class_getName(view->isa())},
                      {"frame", jsonRect(view->frame())},
                      {"backgroundColor", jsonColor(view->backgroundColor())},
                      {"autoresizingMask", view->autoresizingMask()}};
    if (const auto* imageView = dynamic_cast<const UIImageView*>(view)) {
        const UIImage* image = imageView->image();
        // An image view without a picture gets a null "image"; other kinds of view have no such
        // key at all.
        tree["image"] = image ? JsonValue{{"width", jsonNumber(image->size().width)},
                                          {"height", jsonNumber(image->size().height)},
                                          {"scale", jsonNumber(image->scale())}}
                              : JsonValue(nullptr);
    }
    JsonValue& subviews = tree["subviews"] = JsonValue::array();
    for (const Ref<UIView>& child : view->subviews()) subviews.push_back(viewTreeJSON(child.get()));
    return tree;
}

// An indent of -1 keeps everything on one line. The library's default handler would throw on text
// that is not UTF-8.
std::string jsonText(const JsonValue& value) { return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace); }

}  // namespace kt8
