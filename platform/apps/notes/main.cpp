/*
 * Runs the application inside an autorelease pool, passing its delegate class by name.
 */
#include "platform/apps/notes/NotesAppDelegate.h"

int main(int argc, char* argv[]) {
    int status;
    {
        NSAutoreleasePool pool;
        status = UIApplicationMain(argc, argv, nullptr, class_getName(NotesAppDelegate::classObject()));
    }
    return status;
}
