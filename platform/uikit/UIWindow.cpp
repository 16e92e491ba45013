/*
 * Delivers each touch event to gesture recognisers first and to views second, letting one
 * recogniser win and cancelling the views' touches that it watches. The touches themselves carry
 * the state between events: which recognisers watch them and whether they are withheld from their
 * view. The window also tracks the first responder, hosts the root controller's view beneath its
 * other subviews, asks the whole tree for layout when the keyboard frame changes, and passes wheel
 * movement up through nested scroll views.
 */
#include "platform/uikit/UIWindow.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGestureRecognizer+Private.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

#include <algorithm>

KT8_OBJC_CLASS_IMPL(UIWindow, UIView)

void UIWindow::setFirstResponder(UIResponder* responder) {
    if (responder == firstResponder_.get()) return;
    // Both the view losing the role and the one gaining it are redrawn, as either may look
    // different with focus. Responders that are not views, and null, fail the cast and are
    // skipped.
    if (const auto* leaving = dynamic_cast<const UIView*>(firstResponder_.get())) leaving->setNeedsDisplay();
    firstResponder_ = responder;
    if (const auto* taking = dynamic_cast<const UIView*>(responder)) taking->setNeedsDisplay();
}

void UIWindow::setRootViewController(UIViewController* controller) {
    // The isViewLoaded test keeps view() from building a screen only to remove it.
    if (root_ && root_->isViewLoaded()) root_->view()->removeFromSuperview();
    root_ = controller;
    if (!controller) return;
    UIView* rootView = controller->view();
    rootView->setFrame(bounds());
    rootView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Index 0 keeps the root below covers already in the window, such as a presented screen.
    insertSubview(rootView, 0);
}

void UIWindow::makeKeyAndVisible() {
    setHidden(NO);
    UIApplication::sharedApplication()->setKeyWindow(this);
}

BOOL UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow() == this ? YES : NO; }

namespace {

// Ended counts as active as well as finished, so a recogniser that goes straight to Ended within
// one event can still win.
bool isActive(const UIGestureRecognizer* r) {
    return r->state() == UIGestureRecognizerStateBegan || r->state() == UIGestureRecognizerStateChanged ||
           r->state() == UIGestureRecognizerStateEnded;
}

bool isFinished(const UIGestureRecognizer* r) {
    return r->state() == UIGestureRecognizerStateEnded || r->state() == UIGestureRecognizerStateCancelled ||
           r->state() == UIGestureRecognizerStateFailed;
}

void deliver(UIGestureRecognizer* r, UITouchPhase phase, const UITouchSet& touches, UIEvent* event) {
    switch (phase) {
    case UITouchPhaseBegan: r->touchesBegan(touches, event); break;
    case UITouchPhaseMoved: r->touchesMoved(touches, event); break;
    case UITouchPhaseEnded: r->touchesEnded(touches, event); break;
    case UITouchPhaseCancelled: r->touchesCancelled(touches, event); break;
    default: break;
    }
}

void deliver(UIResponder* view, UITouchPhase phase, const UITouchSet& touches, UIEvent* event) {
    switch (phase) {
    case UITouchPhaseBegan: view->touchesBegan(touches, event); break;
    case UITouchPhaseMoved: view->touchesMoved(touches, event); break;
    case UITouchPhaseEnded: view->touchesEnded(touches, event); break;
    case UITouchPhaseCancelled: view->touchesCancelled(touches, event); break;
    default: break;
    }
}

}  // namespace

void UIWindow::sendEvent(UIEvent* event) {
    const Ref<UIEvent> keepEvent(event);
    // Every recogniser watching any finger on the screen, in the order the fingers met them.
    std::vector<Ref<UIGestureRecognizer>> recognizers;
    for (const Ref<UITouch>& touch : event->allTouches())
        for (const Ref<UIGestureRecognizer>& r : touch->gestureRecognizers())
            if (std::find(recognizers.begin(), recognizers.end(), r) == recognizers.end()) recognizers.push_back(r);

    // Without delegates no two recognisers act at once: the first to take the gesture wins.
    auto winner = std::find_if(recognizers.begin(), recognizers.end(), [](const auto& r) { return isActive(r.get()); });
    // A winner known here took the gesture in an earlier event; otherwise the first to become
    // active during the loop wins. With [tap, pan], if pan turns active on a move that tap has
    // already heard, tap is prevented at the next event, when the search above finds pan.
    for (const Ref<UIGestureRecognizer>& r : recognizers) {
        if (winner != recognizers.end() && r != *winner && !isFinished(r.get()))
            UIGestureRecognizerPrivate::preventedByOtherRecognizer(r.get());
        if (isFinished(r.get()) && r->state() != UIGestureRecognizerStateEnded) continue;
        if (!r->view() || !r->isEnabled()) continue;
        // Fingers in one event can be in different phases, so each phase gets its own set. If
        // finger 1 moved while finger 2 came down, the recogniser hears touchesBegan with 2, then
        // touchesMoved with 1. Stationary fingers are not reported.
        for (UITouchPhase phase : {UITouchPhaseBegan, UITouchPhaseMoved, UITouchPhaseEnded, UITouchPhaseCancelled}) {
            UITouchSet touches;
            for (const Ref<UITouch>& touch : event->allTouches()) {
                const auto& watching = touch->gestureRecognizers();
                if (touch->phase() == phase && std::find(watching.begin(), watching.end(), r) != watching.end())
                    touches.push_back(touch.get());
            }
            // The state is tested again for each phase because an earlier delivery in this loop
            // may have finished the recogniser.
            if (!touches.empty() && !isFinished(r.get())) deliver(r.get(), phase, touches, event);
        }
        // Checked straight after delivery, so recognisers later in the list are prevented within
        // this same event.
        if (winner == recognizers.end() && isActive(r.get()))
            winner = std::find(recognizers.begin(), recognizers.end(), r);
    }

    // The views hear their touches unless a recogniser took the gesture, which cancels them.
    for (const Ref<UITouch>& touch : event->allTouches()) {
        // Once withheld, a touch stays silent for its view, which therefore hears the cancellation
        // at most once.
        if (touch->isWithheldFromView() || !touch->view()) continue;
        const auto& watching = touch->gestureRecognizers();
        // Only fingers the winner watches are taken; others go on reaching their views.
        const bool taken =
            winner != recognizers.end() && std::find(watching.begin(), watching.end(), *winner) != watching.end();
        if (taken) {
            touch->withholdFromView();
            // A touch that has just begun was never announced to its view, so there is nothing to
            // cancel. A view that heard Began and one Moved before the recogniser won gets
            // Cancelled in place of the next move.
            if (touch->phase() != UITouchPhaseBegan)
                deliver(touch->view(), UITouchPhaseCancelled, {touch.get()}, event);
            continue;
        }
        if (touch->phase() != UITouchPhaseStationary) deliver(touch->view(), touch->phase(), {touch.get()}, event);
    }

    // A lifted finger leaves every recogniser that watched it, even one that no longer hears
    // touches, as the touch dies with this event; a recogniser whose fingers have all lifted
    // starts afresh, after its handlers saw the end.
    for (const Ref<UIGestureRecognizer>& r : recognizers) {
        UITouchSet lifted;
        bool anyDown = false;
        for (const Ref<UITouch>& t : event->allTouches()) {
            const auto& watching = t->gestureRecognizers();
            if (std::find(watching.begin(), watching.end(), r) == watching.end()) continue;
            if (t->phase() == UITouchPhaseEnded || t->phase() == UITouchPhaseCancelled)
                lifted.push_back(t.get());
            else
                anyDown = true;
        }
        // With two fingers watched, lifting one passes it to forgetTouches and the gesture goes
        // on; lifting the other leaves none down and resets the recogniser. While no finger has
        // lifted, the set passed is empty.
        if (anyDown)
            UIGestureRecognizerPrivate::forgetTouches(r.get(), lifted);
        else
            r->reset();
    }
}

namespace {
void setSubtreeNeedsLayout(UIView* view) {
    view->setNeedsLayout();
    for (const Ref<UIView>& child : view->subviews()) setSubtreeNeedsLayout(child.get());
}
}  // namespace

void UIWindow::setKeyboardFrame(CGRect frame) {
    // An unchanged frame returns early, which spares a walk over every view in the window.
    if (frame == keyboardFrame_) return;
    keyboardFrame_ = frame;
    setSubtreeNeedsLayout(this);
}

bool UIWindow::scrollWheel(CGPoint windowPoint, CGPoint delta) {
    bool found = false;
    // Starts at the deepest view under the pointer and climbs. A scroll view whose scrollBy
    // returns false lets the same delta go on to the next one outside it. The result is true if a
    // scroll view was met at all, even when none accepted the movement.
    for (UIView* v = hitTest(convertPointFromWindow(windowPoint), nullptr); v; v = v->superview()) {
        auto* scrollView = dynamic_cast<UIScrollView*>(v);
        if (!scrollView) continue;
        found = true;
        if (scrollView->scrollBy(delta)) break;
    }
    return found;
}
