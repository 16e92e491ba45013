/*
 * Builds the window around the note's screen at launch, and has the note written when the app
 * enters the background or ends.
 */
#include "platform/apps/notes/NotesAppDelegate.h"

#include "platform/uikit/UIScreen.h"

KT8_OBJC_CLASS_IMPL(NotesAppDelegate, UIResponder)

BOOL NotesAppDelegate::application(UIApplication*, NSDictionary*) {
    window_ = adopt(UIWindow::alloc()->initWithFrame(UIScreen::mainScreen()->bounds()));
    notes_ = adopt(NotesViewController::alloc()->init());
    navigation_ = adopt(UINavigationController::alloc()->initWithRootViewController(notes_.get()));
    // The note starts below the bar rather than under it.
    navigation_->navigationBar()->setTranslucent(NO);
    window_->setRootViewController(navigation_.get());
    window_->setBackgroundColor(UIColor::whiteColor());
    window_->makeKeyAndVisible();
    return YES;
}

void NotesAppDelegate::applicationDidEnterBackground(UIApplication*) { saveNote(); }

void NotesAppDelegate::applicationWillTerminate(UIApplication*) { saveNote(); }

// When both events come in turn, the second call writes only if an edit or failed write left the
// note unsaved.
void NotesAppDelegate::saveNote() {
    // Before launch there is no controller, and before loadView no text view.
    if (NoteTextView* note = notes_ ? notes_->textView() : nullptr) note->saveIfChanged();
}
