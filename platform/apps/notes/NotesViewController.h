#pragma once
// The one screen of Notes: the saved note to type in under a bar titled "Notes", whose "Done" puts
// the keyboard away.
#include "platform/apps/notes/NoteTextView.h"
#include "platform/uikit/UIViewController.h"

class NotesViewController : public UIViewController {
    KT8_OBJC_CLASS(NotesViewController)
public:
    void loadView() override;
    void viewDidLoad() override;

    NoteTextView* textView() const { return textView_.get(); }
    // The "Done" button's action.
    void done(id sender);

private:
    Ref<NoteTextView> textView_;
};
