#pragma once
// The note's text view, which keeps what is typed in it on disk. Typing never waits for the disk:
// the first edit after a save sets one timer, and when it runs the note is written once for all
// the keys typed since. So an app killed outright, with no word of warning, loses at most the last
// kSaveDelay seconds of typing; one that is told it leaves saves at once (saveIfChanged). With
// nothing typed since the last save no timer is set and nothing is written.
#include "platform/uikit/RunLoop.h"
#include "platform/uikit/UITextView.h"

class NoteTextView : public UITextView {
    KT8_OBJC_CLASS(NoteTextView)
public:
    // Long enough that a burst of typing is one write, short enough that little is lost.
    static constexpr double kSaveDelay = 2;

    ~NoteTextView() override;
    NoteTextView* initWithFrame(CGRect frame) { return static_cast<NoteTextView*>(UITextView::initWithFrame(frame)); }

    // Shows the saved note.
    void restoreSavedNote();
    // Writes the note now when it changed since it was last written, or since a write failed.
    void saveIfChanged();
    bool hasUnsavedChanges() const { return unsaved_; }

    void insertText(NSString* text) override;
    void deleteBackward() override;

private:
    void noteEdited();

    bool unsaved_ = false;
    kt8::TimerHandle pendingSave_;
};
