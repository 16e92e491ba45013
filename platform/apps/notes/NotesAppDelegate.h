#pragma once
// Notes: one navigation screen holding the note, in a window that fills the screen. The note is
// saved as the app leaves the front and as it is told it will end, which is how the device quits
// an app (its switcher, a script's quit, the device itself ending).
#include "platform/apps/notes/NotesViewController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"

class NotesAppDelegate : public UIResponder, public UIApplicationDelegate {
    KT8_OBJC_CLASS(NotesAppDelegate)
public:
    BOOL application(UIApplication* application, NSDictionary* launchOptions) override;
    void applicationDidEnterBackground(UIApplication* application) override;
    void applicationWillTerminate(UIApplication* application) override;

    UIWindow* window() const { return window_.get(); }
    NotesViewController* notesController() const { return notes_.get(); }

private:
    void saveNote();

    Ref<UIWindow> window_;
    Ref<UINavigationController> navigation_;
    Ref<NotesViewController> notes_;
};
