/*
 * Runs the app inside one autorelease pool, which drains before main returns the status.
 */
#include "app/AppDelegate.h"
#include "platform/uikit/UIApplication.h"

int main(int argc, char* argv[]) {
    int status;
    {
        NSAutoreleasePool pool;
        status = UIApplicationMain(argc, argv, nullptr, class_getName(AppDelegate::classObject()));
    }
    return status;
}
