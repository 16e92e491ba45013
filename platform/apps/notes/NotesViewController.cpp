/*
 * Makes the text view, filled from disk, the controller's whole view, and adds a bar button that
 * ends typing.
 */
#include "platform/apps/notes/NotesViewController.h"

#include "platform/runtime/methods.h"
#include "platform/uikit/UIScreen.h"

KT8_OBJC_CLASS_IMPL(NotesViewController, UIViewController)
KT8_OBJC_METHOD(NotesViewController, done, "done:")

void NotesViewController::loadView() {
    textView_ = adopt(NoteTextView::alloc()->initWithFrame(UIScreen::mainScreen()->applicationFrame()));
    textView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    textView_->setAccessibilityLabel("note text"_ns);
    textView_->restoreSavedNote();
    setView(textView_.get());
}

void NotesViewController::viewDidLoad() {
    setTitle("Notes"_ns);
    // The selector must match the name registered for done above.
    const Ref<UIBarButtonItem> done = adopt(
        UIBarButtonItem::alloc()->initWithTitle("Done"_ns, UIBarButtonItemStyleDone, this, sel_registerName("done:")));
    navigationItem()->setRightBarButtonItem(done.get());
}

// This does not save: an edit still waiting is written by the view's timer or the app delegate.
void NotesViewController::done(id) { textView_->resignFirstResponder(); }
