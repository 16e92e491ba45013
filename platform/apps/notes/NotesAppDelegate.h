#pragma once
// Notes: one navigation screen holding the note, in a window that fills the screen.
#include "platform/apps/notes/NotesViewController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"

class NotesAppDelegate : public UIResponder, public UIApplicationDelegate {
    KT8_OBJC_CLASS(NotesAppDelegate)
public:
    BOOL application(UIApplication* application, NSDictionary* launchOptions) override;

    UIWindow* window() const { return window_.get(); }
    NotesViewController* notesController() const { return notes_.get(); }

private:
    Ref<UIWindow> window_;
    Ref<UINavigationController> navigation_;
    Ref<NotesViewController> notes_;
};
