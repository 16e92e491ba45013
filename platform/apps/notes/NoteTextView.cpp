/*
 * An edit that moves the caret marks the note unsaved and starts a timer, whose callback, like a
 * direct call, ends in saveIfChanged.
 */
#include "platform/apps/notes/NoteTextView.h"

#include "platform/apps/notes/NoteFile.h"
#include "platform/uikit/UIApplication.h"

KT8_OBJC_CLASS_IMPL(NoteTextView, UITextView)

// The timer's work points back at the view, which cancels it here before the view is gone.
NoteTextView::~NoteTextView() { pendingSave_.cancel(); }

void NoteTextView::restoreSavedNote() {
    setText(NSString::stringWithUTF8String(kt8::readNote()));
    unsaved_ = false;
}

void NoteTextView::saveIfChanged() {
    pendingSave_.cancel();
    // A failed write leaves unsaved_ set, so the next call tries again.
    if (unsaved_ && kt8::writeNote(text()->string())) unsaved_ = false;
}

void NoteTextView::insertText(NSString* text) {
    const std::size_t before = caretOffset();
    UITextView::insertText(text);
    if (caretOffset() != before) noteEdited();
}

void NoteTextView::deleteBackward() {
    const std::size_t before = caretOffset();
    UITextView::deleteBackward();
    if (caretOffset() != before) noteEdited();
}

void NoteTextView::noteEdited() {
    unsaved_ = true;
    // A running timer is not restarted, so steady typing cannot postpone the save: edits at 0 and
    // 1.5 seconds are both written at 2.
    if (!pendingSave_.isPending())
        pendingSave_ = UIApplication::sharedApplication()->performAfter(kSaveDelay, [this] { saveIfChanged(); });
}
