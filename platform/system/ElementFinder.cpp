/*
 * Finds views by their words with one walk over the visible tree, parents before children and
 * later siblings last. Because that is paint order, each search simply overwrites its earlier
 * match, and what remains at the end is the topmost one. A search for an element starts at the
 * shown alert or at the window, compares titles and then tests whether the view's centre can be
 * reached.
 */
#include "platform/system/ElementFinder.h"

#include <cstring>

#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UILabel.h"

namespace kt8 {

namespace {

// Sends a getter that answers an object, if the view's class has one of that shape.
const NSObject* objectGetter(const UIView* view, const char* selector) {
    const SEL sel = sel_registerName(selector);
    const Method method = class_getInstanceMethod(object_getClass(const_cast<UIView*>(view)), sel);
    // The send casts the method to a getter that returns an object, so the encoding must match
    // first; a `text` that returned a number would otherwise be used as a pointer.
    if (!method || normalizedEncoding(method_getTypeEncoding(method)) != methodEncodingOf<id, id, SEL>())
        return nullptr;
    return objc_msgSend<id>(const_cast<UIView*>(view), sel);
}

std::optional<std::string> textOf(const NSObject* object) {
    if (const auto* string = dynamic_cast<const NSString*>(object)) return string->string();
    return std::nullopt;
}

// Paint order, bottom to top, without entering invisible subtrees.
template <class Visit>
void eachVisible(UIView* view, const Visit& visit) {
    // Alpha is judged view by view, not multiplied down the tree: 0.05 inside 0.1 still counts as
    // visible.
    if (view->isHidden() || view->alpha() < 0.01f) return;
    // A false answer skips this view's children only; its siblings are still visited.
    if (!visit(view)) return;
    for (const Ref<UIView>& child : view->subviews()) eachVisible(child.get(), visit);
}

}  // namespace

std::optional<std::string> titleOf(const UIView* view) {
    if (const NSString* label = view->accessibilityLabel()) return label->string();
    // A label without text ends the search here with no title; the getters below are not tried.
    if (const auto* label = dynamic_cast<const UILabel*>(view)) return textOf(label->text());
    if (const auto* alert = dynamic_cast<const UIAlertView*>(view)) return textOf(alert->title());
    if (auto text = textOf(objectGetter(view, "text"))) return text;
    return textOf(objectGetter(view, "title"));
}

bool isAlert(const UIView* view) {
    // Walks the runtime's class chain by name, starting with the view's own class, so subclasses
    // match too.
    for (Class cls = object_getClass(const_cast<UIView*>(view)); cls; cls = class_getSuperclass(cls))
        if (std::strcmp(class_getName(cls), "UIAlertView") == 0) return true;
    return false;
}

CGRect screenFrameOf(const UIView* view) { return view->convertRect(view->bounds(), nullptr); }

bool isVisible(const UIView* view) {
    for (const UIView* v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01f) return false;
    return true;
}

UIView* shownAlert(UIWindow* window) {
    UIView* alert = nullptr;
    if (!window) return alert;
    eachVisible(window, [&](UIView* view) {
        if (isAlert(view)) alert = view;
        // Keeps descending after a match, so an alert nested in or painted after another one wins.
        return true;
    });
    return alert;
}

namespace {

// Where a finger would touch the view: its centre, on the screen and not cut away by an ancestor
// that clips, such as a scroll view holding it out of sight.
bool centreIsShown(UIWindow* window, const UIView* view) {
    const CGRect frame = screenFrameOf(view);
    const CGPoint centre = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    if (!CGRectContainsPoint(window->bounds(), centre)) return false;
    // The point is converted into each ancestor's own coordinates, where its bounds are expressed.
    // For a clipping ancestor showing y 0 to 100, a row from 90 to 130 has its centre at 110 and
    // is rejected, though its top still shows. The window itself was tested above.
    for (const UIView* v = view->superview(); v && v != window; v = v->superview())
        if (v->clipsToBounds() && !CGRectContainsPoint(v->bounds(), v->convertPointFromWindow(centre))) return false;
    return true;
}

UIView* topmostTitled(UIWindow* window, UIView* root, std::string_view text) {
    UIView* found = nullptr;
    eachVisible(root, [&](UIView* view) {
        // A view without a title never equals `text`, not even an empty one.
        if (titleOf(view) != text) return true;
        if (centreIsShown(window, view)) found = view;
        // The subtree is closed even when the centre is out of reach, so a part with the same
        // title cannot stand in for its owner.
        return false;
    });
    return found;
}

}  // namespace

UIView* findElement(UIWindow* window, std::string_view text) {
    if (!window) return nullptr;
    UIView* alert = shownAlert(window);
    // With an alert up, a title found only behind it gives null; there is no second search from
    // the window.
    return topmostTitled(window, alert ? alert : window, text);
}

UIView* findVisibleElement(UIWindow* window, std::string_view text) {
    // Starts at the window even under an alert, but the centre test still applies.
    return window ? topmostTitled(window, window, text) : nullptr;
}

}  // namespace kt8
