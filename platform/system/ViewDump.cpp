#include "platform/system/ViewDump.h"

#include "platform/system/ViewTreeJSON.h"
#include "platform/system/ElementFinder.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITextView.h"

namespace kt8 {

std::string screenTreeJSON(const UIView* view) {
    if (!view) return "null";
    const CGRect f = screenFrameOf(view);
    const auto title = titleOf(view);
    std::string out = "{\"class\":" + jsonString(class_getName(view->isa())) + ",\"frame\":[" + jsonNumber(f.origin.x) +
                      "," + jsonNumber(f.origin.y) + "," + jsonNumber(f.size.width) + "," + jsonNumber(f.size.height) +
                      "],\"title\":" + (title ? jsonString(*title) : "null") +
                      ",\"backgroundColor\":" + jsonColor(view->backgroundColor());
    if (const auto* control = dynamic_cast<const UIControl*>(view))
        out += std::string(",\"enabled\":") + (control->isEnabled() ? "true" : "false");
    if (const auto* textView = dynamic_cast<const UITextView*>(view))
        out += ",\"text\":" + jsonString(textView->text()->string());
    out += std::string(",\"hidden\":") + (view->isHidden() ? "true" : "false") + ",\"children\":[";
    bool first = true;
    for (const Ref<UIView>& child : view->subviews()) {
        if (!first) out += ",";
        first = false;
        out += screenTreeJSON(child.get());
    }
    return out + "]}";
}

}  // namespace kt8
