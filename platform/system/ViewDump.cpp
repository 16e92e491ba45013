/*
 * Describes a view and everything below it as one line of JSON, by recursion through the subviews.
 * Frames are converted to screen points at every level, so they compare directly with the points a
 * script taps. Hidden views are listed with their flag rather than left out.
 */
#include "platform/system/ViewDump.h"

#include "platform/system/ElementFinder.h"
#include "platform/system/ViewTreeJSON.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITextView.h"

namespace kt8 {

namespace {

JsonValue screenTree(const UIView* view) {
    if (!view) return nullptr;
    const auto title = titleOf(view);
    JsonValue tree = {{"class", class_getName(view->isa())},
                      {"frame", jsonRect(screenFrameOf(view))},
                      {"title", title ? JsonValue(*title) : JsonValue(nullptr)},
                      {"backgroundColor", jsonColor(view->backgroundColor())}};
    if (const auto* control = dynamic_cast<const UIControl*>(view))
        tree["enabled"] = static_cast<bool>(control->isEnabled());
    if (const auto* textView = dynamic_cast<const UITextView*>(view)) tree["text"] = textView->text()->string();
    tree["hidden"] = static_cast<bool>(view->isHidden());
    // This reference points into `tree`, whose ordered map may move its entries when a key is
    // added, so no key may be set after it.
    JsonValue& children = tree["children"] = JsonValue::array();
    for (const Ref<UIView>& child : view->subviews()) children.push_back(screenTree(child.get()));
    return tree;
}

}  // namespace

std::string screenTreeJSON(const UIView* view) { return jsonText(screenTree(view)); }

}  // namespace kt8
