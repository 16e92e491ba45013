#include "platform/system/ViewTreeJSON.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/uikit/UIImageView.h"

namespace kt8 {

// Numbers as the view holds them: a single-precision value keeps its own shortest form.
std::string jsonNumber(CGFloat value) {
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string jsonColor(const UIColor* color) {
    if (!color) return "null";
    CGFloat r = 0, g = 0, b = 0, a = 0;
    color->getRed(&r, &g, &b, &a);
    std::string out = "[";
    for (const CGFloat component : {r, g, b, a}) {
        if (out.size() > 1) out += ',';
        out += jsonNumber(component);
    }
    return out += ']';
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    return out + "\"";
}

std::string viewTreeJSON(const UIView* view) {
    if (!view) return "null";
    const CGRect f = view->frame();
    std::string out = "{\"class\":" + jsonString(class_getName(view->isa())) + ",\"frame\":[" + jsonNumber(f.origin.x) +
                      "," + jsonNumber(f.origin.y) + "," + jsonNumber(f.size.width) + "," + jsonNumber(f.size.height) +
                      "],\"backgroundColor\":" + jsonColor(view->backgroundColor()) +
                      ",\"autoresizingMask\":" + std::to_string(view->autoresizingMask());
    if (const auto* imageView = dynamic_cast<const UIImageView*>(view)) {
        const UIImage* image = imageView->image();
        out += ",\"image\":";
        if (image) {
            const CGSize size = image->size();
            out += "{\"width\":" + jsonNumber(size.width) + ",\"height\":" + jsonNumber(size.height) +
                   ",\"scale\":" + jsonNumber(image->scale()) + "}";
        } else {
            out += "null";
        }
    }
    out += ",\"subviews\":[";
    bool first = true;
    for (const Ref<UIView>& child : view->subviews()) {
        if (!first) out += ",";
        first = false;
        out += viewTreeJSON(child.get());
    }
    return out + "]}";
}

}  // namespace kt8
